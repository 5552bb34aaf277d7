// The firm's chat app as tests meet it: it owns the schemes "pallowin" and "tovanu" in
// the scheme registry (recording every URL it is opened with), reads and writes the
// chat boards as the chat app does, and opens the program's scheme naming itself as the
// sender. It knows the protocol from its own side only: records are plain dictionaries.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/services/UrlSchemes.h"

namespace kit_test {

class FakeChatApp {
 public:
  static constexpr const char* kIdentifier = "com.harlune.pallowin";

  // Registers the chat app's schemes; `supportsApi` false leaves out "pallowin" (an old
  // chat app that only opens).
  explicit FakeChatApp(bool supportsApi = true);
  ~FakeChatApp();

  std::vector<kit::OpenedURL> openedUrls() const;

  // The register board's dictionary (app id -> entry); nothing when absent or unreadable.
  std::optional<kit::Value::Dictionary> registerEntries() const;
  // The records on the data board, taken off it as the chat app does.
  std::optional<kit::Value::Dictionary> takeRecords();
  // The file slot as it is now (nothing when it holds no item).
  std::optional<kit::Data> payload() const;

  // Puts `record` under `appId` (other records stay) and the payload in the file slot,
  // written as an XML property list.
  void writeRecord(const std::string& appId, const kit::Value::Dictionary& record,
                   const std::optional<kit::Data>& payload = std::nullopt);
  // Raw bytes on a chat board's "content" item.
  static void writeBoardBytes(const std::string& board, const kit::Data& bytes);
  static std::optional<kit::Data> boardBytes(const std::string& board);
  // The chat app's information board with its version.
  void writeInfoVersion(const std::string& version);

  // Opens a URL of the program, naming the chat app as the sender.
  bool openProgram(const std::string& url);

 private:
  mutable std::mutex mutex_;
  std::vector<kit::OpenedURL> opened_;
};

}  // namespace kit_test
