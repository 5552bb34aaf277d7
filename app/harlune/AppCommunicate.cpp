/*
 * Reads and writes the cross-app command records on two named persistent pasteboards through
 * PallowinApiUtil. A record is written by merging it into the data board's dictionary. Its payload
 * overwrites the single file slot. A read takes the data board's whole property list in one locked
 * update and then picks out its app id. The payload comes from another update that takes the file
 * slot.
 */
#include "app/harlune/AppCommunicate.h"

#include "app/harlune/PallowinApiUtil.h"

namespace {

constexpr const char* kItemType = PallowinApiUtil::kItemType;

}  // namespace

std::string AppCommunicate::getDataPasteboardName() { return "pallowin_data"; }
std::string AppCommunicate::getFilePasteboardName() { return "pallowin_file"; }

std::shared_ptr<kit::Pasteboard> AppCommunicate::getDataPasteboard() {
  return PallowinApiUtil::openPersistentPasteboard(getDataPasteboardName());
}

std::shared_ptr<kit::Pasteboard> AppCommunicate::getFilePasteboard() {
  return PallowinApiUtil::openPersistentPasteboard(getFilePasteboardName());
}

std::optional<kit::Value::Dictionary> AppCommunicate::propertyListForAllApp() {
  auto board = getDataPasteboard();
  if (!board) return std::nullopt;
  std::optional<kit::Value> plist;
  // The callback returns what the item should hold next. Returning empty data takes the records of
  // every app id off the board in this one read.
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
  // The other apps' records that are readable stay.
  return PallowinApiUtil::setDictionaryEntry(getDataPasteboard(), appId, kit::Value(record));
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
  // The record is written first; when that fails, the payload slot is left untouched.
  if (!setPropertyListForAppID(data->propertList(), appId)) return false;
  if (data->fileData) return setFileDataForAppID(data->fileData, appId);
  // With no payload, the slot is still overwritten with empty data, so bytes from a previous
  // command are not paired with this record.
  setFileDataForAppID(kit::Data{}, appId);
  return true;
}

std::unique_ptr<AppCommunicateData> AppCommunicate::appCommunicateDataForAppID(
    const std::string& appId) {
  auto record = propertyListForAppID(appId);
  if (!record) return nullptr;
  auto data = AppCommunicateData::initWithPropertList(*record);
  // The payload is read only after a record was found, so the slot is emptied only when this app
  // id had a record.
  data->fileData = fileDataForAppID(appId);
  return data;
}

bool AppCommunicate::setFileDataForAppID(const std::optional<kit::Data>& data,
                                         const std::string& appId) {
  if (appId.empty()) return false;
  auto board = getFilePasteboard();
  // The app id is only checked for emptiness; every id shares the one slot under kItemType.
  return board && board->setData(data ? *data : kit::Data{}, kItemType);
}

std::optional<kit::Data> AppCommunicate::fileDataForAppID(const std::string& appId) {
  if (appId.empty()) return std::nullopt;
  auto board = getFilePasteboard();
  if (!board) return std::nullopt;
  std::optional<kit::Data> bytes;
  board->updateData(kItemType, [&](const std::optional<kit::Data>& current) {
    bytes = current;
    // Returning empty data empties the slot, so a second read before a new write gets no earlier
    // bytes.
    return std::optional<kit::Data>(kit::Data{});
  });
  return bytes;
}
