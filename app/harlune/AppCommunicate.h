// The chat command records on the shared boards: one record per app id on the data
// board (a property list: app id -> record) and the payload of the command in transit
// on the file board (one slot for all app ids). Reading the data board takes all its
// records at once and reading the file slot empties it; each read-and-empty and each
// read-merge-write is one step under the board's lock. Class operations only; an empty
// app id stands for no id.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/harlune/AppCommunicateData.h"
#include "platform/foundation/Value.h"
#include "platform/services/Pasteboard.h"

class AppCommunicate {
 public:
  static std::string getDataPasteboardName();  // "pallowin_data"
  static std::string getFilePasteboardName();  // "pallowin_file"
  // The board, made when missing and set persistent; nullptr when it cannot be had.
  static std::shared_ptr<kit::Pasteboard> getDataPasteboard();
  static std::shared_ptr<kit::Pasteboard> getFilePasteboard();

  // All records, and the data board emptied; nothing when it holds no property list
  // (left as it is) or one that is not a dictionary.
  static std::optional<kit::Value::Dictionary> propertyListForAllApp();
  // Puts the record under the app id among the readable records and writes them back.
  static bool setPropertyListForAppID(const kit::Value::Dictionary& record,
                                      const std::string& appId);
  // The record of the app id (taking all records off the board), or nothing.
  static std::optional<kit::Value::Dictionary> propertyListForAppID(const std::string& appId);

  // Writes the record and its payload (empty data when it has none).
  static bool setAppCommunicateDataForAppID(const AppCommunicateData* data,
                                            const std::string& appId);
  // The record of the app id with the payload taken from the file slot, or nullptr.
  static std::unique_ptr<AppCommunicateData> appCommunicateDataForAppID(const std::string& appId);

  // Writes the payload slot (empty data for nothing).
  static bool setFileDataForAppID(const std::optional<kit::Data>& data, const std::string& appId);
  // The payload bytes, and the slot emptied.
  static std::optional<kit::Data> fileDataForAppID(const std::string& appId);
};
