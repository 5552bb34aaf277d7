// The messenger library's one piece of process state (the registered scheme id) and its
// four shared boards: the registration list, the ad items, one stored message and the
// large-data record of the last share.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/harlune/YomiApiAdItem.h"
#include "app/harlune/YomiApiMessage.h"
#include "app/harlune/YomiPluginMetadata.h"
#include "platform/foundation/Value.h"

class YomiApiDatastore {
 public:
  static constexpr const char* kRegisterBoard = "com.harlune.myomi.api.registerAppPlugin";
  static constexpr const char* kAdItemsBoard = "com.harlune.myomi.api.aditems";
  static constexpr const char* kMessageBoard = "com.harlune.myomi.api.apiMessage";
  static constexpr const char* kLargeDataBoard = "com.harlune.myomi.api.apiLargeData";

  static YomiApiDatastore& instance();

  std::optional<std::string> scheme() const;
  void setScheme(std::optional<std::string> scheme);

  // Replaces the registration with the same bundle identifier, else appends. -1 for no
  // record or when the list board cannot be had or written.
  int registerWithMetadata(const std::shared_ptr<YomiPluginMetadata>& metadata);

  // Clears the board and appends the items in order; -1 when the board cannot be had.
  int setAdItemArray(const std::optional<std::vector<std::shared_ptr<YomiApiAdItem>>>& items);
  // The ad items on the board; elements of another class are left out.
  std::optional<std::vector<std::shared_ptr<YomiApiAdItem>>> getAdItemArray();

  // Stores the message (none clears the board); -1 when the board cannot be had or written.
  int setApiMessage(const std::shared_ptr<YomiApiMessage>& message);
  std::shared_ptr<YomiApiMessage> getApiMessage();
  void clearApiMessage();

  // The large-data record: a dictionary of at most "previewimagedata" and "file_data".
  int setApiLargeData(const std::optional<kit::Value::Dictionary>& record);
  // The stored record; nothing when the board holds no dictionary.
  std::optional<kit::Value::Dictionary> getApiLargeData();
  void clearApiLargeData();

  // Forgets the scheme id (tests).
  void resetForTesting() { setScheme(std::nullopt); }

 private:
  YomiApiDatastore() = default;
  mutable std::mutex mutex_;
  std::optional<std::string> scheme_;
};
