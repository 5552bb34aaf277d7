// Requests and responses exchanged with the chat app. Requests travel in a BaseReq,
// answers in a BaseResp; the concrete class says what is asked or answered.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/harlune/TJMediaMessage.h"
#include "platform/foundation/Value.h"

class BaseReq {
 public:
  virtual ~BaseReq() = default;
  int32_t type = 0;  // never set by the library
};

class BaseResp {
 public:
  virtual ~BaseResp() = default;
  int32_t errCode = 0;  // 0 success
  std::optional<std::string> errStr;
  int32_t type = 0;
};

// Scene of a send: a chat, or the timeline.
enum TJScene : int32_t { TJSceneSession = 0, TJSceneTimeline = 1 };

class SendMessageToTJReq : public BaseReq {
 public:
  std::optional<std::string> text;
  std::shared_ptr<TJMediaMessage> message;
  bool bText = false;  // true sends the text, false the media message
  int32_t scene = 0;
};

class SendMessageToTJResp : public BaseResp {};

class SendAuthReq : public BaseReq {
 public:
  std::optional<std::string> scope;  // required
  std::optional<std::string> state;
};

class SendAuthResp : public BaseResp {
 public:
  std::optional<std::string> userName;
  std::optional<std::string> token;
  std::optional<kit::Date> expireDate;
  std::optional<std::string> state;
};

// The chat app asks this app for content.
class GetMessageFromTJReq : public BaseReq {};

class GetMessageFromTJResp : public BaseResp {
 public:
  std::optional<std::string> text;
  std::shared_ptr<TJMediaMessage> message;
  bool bText = false;
};

// The chat app asks this app to show content made for it.
class ShowMessageFromTJReq : public BaseReq {
 public:
  std::shared_ptr<TJMediaMessage> message;
};

class ShowMessageFromTJResp : public BaseResp {};
