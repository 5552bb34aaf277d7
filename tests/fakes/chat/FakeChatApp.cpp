/*
 * Stands in for the chat app in tests. The constructor registers URL schemes in the shared
 * registry whose callback records each opened URL. The other methods read and write named
 * pasteboards whose "content" item holds property-list dictionaries. Records on the data board are
 * merged by app id, and takeRecords reads the board and then empties it. opened_ is shared with
 * the scheme callbacks and guarded by mutex_.
 */
#include "tests/fakes/chat/FakeChatApp.h"

#include "platform/foundation/Plist.h"
#include "platform/services/Pasteboard.h"

namespace kit_test {

namespace {

constexpr const char* kItem = "content";

// Creates the board if it is missing and makes it persistent, for writing.
std::shared_ptr<kit::Pasteboard> board(const std::string& name) {
  auto b = kit::Pasteboard::withName(name, true);
  if (b) b->setPersistent(true);
  return b;
}

// Returns nothing for absent or empty bytes, for an unreadable property list, or for a root that
// is not a dictionary.
std::optional<kit::Value::Dictionary> dictionaryOn(const std::optional<kit::Data>& bytes) {
  if (!bytes || bytes->empty()) return std::nullopt;
  auto plist = kit::Plist::read(*bytes);
  if (!plist || !plist->isDictionary()) return std::nullopt;
  return *plist->dictionary();
}

}  // namespace

// Both schemes share one callback, which records the URL and reports it handled.
FakeChatApp::FakeChatApp(bool supportsApi) {
  auto record = [this](const kit::OpenedURL& url) {
    std::lock_guard lock(mutex_);
    opened_.push_back(url);
    return true;
  };
  kit::UrlSchemes::shared().registerScheme("tovanu", kIdentifier, record);
  if (supportsApi) kit::UrlSchemes::shared().registerScheme("pallowin", kIdentifier, record);
}

FakeChatApp::~FakeChatApp() {
  kit::UrlSchemes::shared().unregisterScheme("tovanu");
  kit::UrlSchemes::shared().unregisterScheme("pallowin");
}

std::vector<kit::OpenedURL> FakeChatApp::openedUrls() const {
  std::lock_guard lock(mutex_);
  return opened_;
}

std::optional<kit::Value::Dictionary> FakeChatApp::registerEntries() const {
  return dictionaryOn(boardBytes("pallowin_register"));
}

std::optional<kit::Value::Dictionary> FakeChatApp::takeRecords() {
  auto records = dictionaryOn(boardBytes("pallowin_data"));
  // Emptied by writing no bytes, which dictionaryOn then reads as nothing.
  writeBoardBytes("pallowin_data", {});
  return records;
}

std::optional<kit::Data> FakeChatApp::payload() const { return boardBytes("pallowin_file"); }

void FakeChatApp::writeRecord(const std::string& appId, const kit::Value::Dictionary& record,
                              const std::optional<kit::Data>& payload) {
  auto all = dictionaryOn(boardBytes("pallowin_data")).value_or(kit::Value::Dictionary{});
  all[appId] = kit::Value(record);
  auto xml = kit::Plist::writeXml(kit::Value(std::move(all)));
  writeBoardBytes("pallowin_data", kit::Data(xml->begin(), xml->end()));
  // Without a payload an empty item is written, so an earlier file does not linger in the slot.
  writeBoardBytes("pallowin_file", payload.value_or(kit::Data{}));
}

void FakeChatApp::writeBoardBytes(const std::string& name, const kit::Data& bytes) {
  board(name)->setData(bytes, kItem);
}

// Looks the board up without creating it, so reading leaves no board behind.
std::optional<kit::Data> FakeChatApp::boardBytes(const std::string& name) {
  auto b = kit::Pasteboard::withNameIfExists(name);
  return b ? b->dataForType(kItem) : std::nullopt;
}

void FakeChatApp::writeInfoVersion(const std::string& version) {
  kit::Value::Dictionary info{{"version", kit::Value(version)}};
  writeBoardBytes("pallowin_sdk_infomation", *kit::Plist::writeBinary(kit::Value(info)));
}

bool FakeChatApp::openProgram(const std::string& url) {
  return kit::UrlSchemes::shared().openURL(url, kIdentifier);
}

}  // namespace kit_test
