#include "app/harlune/AppCommunicate.h"

#include "app/harlune/PallowinApiUtil.h"

namespace {

constexpr const char* kItemType = "content";

std::shared_ptr<kit::Pasteboard> persistentBoard(const std::string& name) {
  auto board = kit::Pasteboard::withName(name, true);
  if (board && !board->isPersistent() && !board->setPersistent(true)) return nullptr;
  return board;
}

}  // namespace

std::string AppCommunicate::getDataPasteboardName() { return "pallowin_data"; }
std::string AppCommunicate::getFilePasteboardName() { return "pallowin_file"; }

std::shared_ptr<kit::Pasteboard> AppCommunicate::getDataPasteboard() {
  return persistentBoard(getDataPasteboardName());
}

std::shared_ptr<kit::Pasteboard> AppCommunicate::getFilePasteboard() {
  return persistentBoard(getFilePasteboardName());
}

std::optional<kit::Value::Dictionary> AppCommunicate::propertyListForAllApp() {
  auto board = getDataPasteboard();
  if (!board) return std::nullopt;
  std::optional<kit::Value> plist;
  board->updateData(kItemType, [&](const std::optional<kit::Data>& current) {
    plist = PallowinApiUtil::propertyListFromData(current);
    // Taken when it decodes; bytes that do not stay for whoever can read them.
    return plist ? std::optional<kit::Data>(kit::Data{}) : current;
  });
  if (!plist || !plist->isDictionary()) return std::nullopt;
  return *plist->dictionary();
}

bool AppCommunicate::setPropertyListForAppID(const kit::Value::Dictionary& record,
                                             const std::string& appId) {
  if (appId.empty()) return false;
  auto board = getDataPasteboard();
  if (!board) return false;
  bool encoded = false;
  bool stored = board->updateData(kItemType, [&](const std::optional<kit::Data>& current) {
    auto plist = PallowinApiUtil::propertyListFromData(current);
    kit::Value::Dictionary all;
    if (plist && plist->isDictionary()) all = *plist->dictionary();
    all[appId] = kit::Value(record);
    auto bytes = PallowinApiUtil::dataFromPropertyList(kit::Value(std::move(all)));
    encoded = bytes.has_value();
    if (bytes) return bytes;
    return plist ? std::optional<kit::Data>(kit::Data{}) : current;
  });
  return stored && encoded;
}

std::optional<kit::Value::Dictionary> AppCommunicate::propertyListForAppID(
    const std::string& appId) {
  if (appId.empty()) return std::nullopt;
  auto all = propertyListForAllApp();
  if (!all) return std::nullopt;
  auto it = all->find(appId);
  if (it == all->end() || !it->second.isDictionary()) return std::nullopt;
  return *it->second.dictionary();
}

bool AppCommunicate::setAppCommunicateDataForAppID(const AppCommunicateData* data,
                                                   const std::string& appId) {
  if (!data || appId.empty()) return false;
  if (!setPropertyListForAppID(data->propertList(), appId)) return false;
  if (data->fileData) return setFileDataForAppID(data->fileData, appId);
  setFileDataForAppID(kit::Data{}, appId);
  return true;
}

std::unique_ptr<AppCommunicateData> AppCommunicate::appCommunicateDataForAppID(
    const std::string& appId) {
  auto record = propertyListForAppID(appId);
  if (!record) return nullptr;
  auto data = AppCommunicateData::initWithPropertList(*record);
  data->fileData = fileDataForAppID(appId);
  return data;
}

bool AppCommunicate::setFileDataForAppID(const std::optional<kit::Data>& data,
                                         const std::string& appId) {
  if (appId.empty()) return false;
  auto board = getFilePasteboard();
  return board && board->setData(data ? *data : kit::Data{}, kItemType);
}

std::optional<kit::Data> AppCommunicate::fileDataForAppID(const std::string& appId) {
  if (appId.empty()) return std::nullopt;
  auto board = getFilePasteboard();
  if (!board) return std::nullopt;
  std::optional<kit::Data> bytes;
  board->updateData(kItemType, [&](const std::optional<kit::Data>& current) {
    bytes = current;
    return std::optional<kit::Data>(kit::Data{});
  });
  return bytes;
}
