// One chat command record in memory: it turns a request or response into the record
// stored on the shared data board (with the payload for the file board) and a record
// read from the board back into a request or response, holding the protocol's limits.
//
// Records from the board are read defensively: a field of the wrong kind counts as
// absent, and numbers may come as text (as the chat app writes them) or as numbers.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/harlune/TJApiObject.h"
#include "platform/foundation/Value.h"

// Chat command codes.
enum TJCommand : uint32_t {
  TJCommandMediaMessage = 1010,
  TJCommandTextMessage = 1020,
  TJCommandAuthRequest = 1030,
  TJCommandShowMessageResp = 1070,
  TJCommandGetMessageReq = 2000,
  TJCommandSendMessageResp = 2010,
  TJCommandSendMessageResp2 = 2020,
  TJCommandAuthResp = 2030,
};

// Limits of the protocol: texts in UTF-16 units, data in bytes.
struct TJLimits {
  static constexpr size_t kText = 10240;
  static constexpr size_t kTitle = 512;
  static constexpr size_t kDescription = 1024;
  static constexpr size_t kThumbData = 0x8000;
  static constexpr size_t kExtInfo = 2048;
  static constexpr size_t kUrl = 10240;
  static constexpr size_t kPayload = 10485760;
  static constexpr size_t kScope = 1024;
  static constexpr size_t kState = 1024;
};

// A 1010 record as flat fields (the library's spare form).
class TJMediaInternalMessage {
 public:
  static std::shared_ptr<TJMediaInternalMessage> message() {
    return std::make_shared<TJMediaInternalMessage>();
  }
  std::optional<std::string> title;
  std::optional<std::string> description;
  std::optional<kit::Data> thumbData;
  uint32_t objectType = 0;
  std::optional<std::string> extInfo;
  std::optional<kit::Data> fileData;
  std::optional<std::string> mediaUrl;
  std::optional<std::string> mediaLowBandUrl;
  std::optional<std::string> fileExt;
};

// A 1030 record's fields.
class TJAuthInternal {
 public:
  std::optional<std::string> scope;
  std::optional<std::string> state;
};

class AppCommunicateData {
 public:
  static constexpr const char* kSdkVersion = "1.2";

  // An empty record: command 0, result 1, not a return, scene 0.
  AppCommunicateData() = default;
  // A record read from a stored dictionary; without "command" it stays empty.
  static std::unique_ptr<AppCommunicateData> initWithPropertList(
      const kit::Value::Dictionary& record);

  // The record's dictionary as stored (empty when none was built or read).
  kit::Value::Dictionary propertList() const;
  uint32_t command() const { return command_; }

  // Starts a new dictionary with the common fields.
  void initCommonField(uint32_t code);
  bool MakeCommand(uint32_t code);

  bool ReqToData(const std::shared_ptr<BaseReq>& req);
  bool RespToData(const std::shared_ptr<BaseResp>& resp);
  std::shared_ptr<BaseReq> DataToReq() const;
  std::shared_ptr<BaseResp> DataToResp() const;

  std::shared_ptr<TJMediaMessage> mediaMessage() const;
  bool MakeMediaMessage(const std::shared_ptr<TJMediaMessage>& message);
  bool MakeLinkObject(const std::shared_ptr<TJMediaObject>& object);
  std::optional<std::string> textMessage() const;
  bool MakeTextMessage(const std::optional<std::string>& text);
  std::shared_ptr<TJAuthInternal> authRequest() const;
  bool MakeAuthRequest(const std::shared_ptr<SendAuthReq>& req);
  bool MakeAuthResp(const std::shared_ptr<SendAuthResp>& resp);
  std::shared_ptr<TJMediaInternalMessage> mediaInternalMessage() const;
  bool MakeMediaInternalMessage(const std::shared_ptr<TJMediaInternalMessage>& message);

  std::optional<kit::Data> fileData;
  std::optional<std::string> conversationAccount;
  bool returnFromApp = false;
  int32_t result = 1;
  int32_t scene = 0;

 private:
  void set(const char* key, kit::Value value);
  // The field of the record's dictionary; null when absent.
  const kit::Value& field(const char* key) const;
  std::optional<std::string> text(const char* key) const;
  std::optional<kit::Data> data(const char* key) const;

  uint32_t command_ = 0;
  std::optional<kit::Value::Dictionary> dictionaryData_;
};
