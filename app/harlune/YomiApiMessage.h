// A message between the program and the messenger app: a type and one content object.
#pragma once

#include <cstdint>
#include <memory>

#include "app/harlune/YomiApiObject.h"
#include "platform/foundation/Archivable.h"

// Message types of the messenger protocol.
enum YomiApiMessageType : uint32_t {
  YomiApiMessageTypeView = 1,      // view request from the messenger, object rebuilt from its URL
  YomiApiMessageTypeShare = 2,     // a share from the program, sent exactly like type 5
  YomiApiMessageTypePick = 3,      // the messenger asks the program for content; no object
  YomiApiMessageTypeResponse = 4,  // the program's answer to a pick request
  YomiApiMessageTypeSend = 5,      // a plain share from the program
  YomiApiMessageTypeResult = 6,    // the messenger's result; object is a YomiApiResultObject
};

class YomiApiMessage : public kit::Archivable {
 public:
  static constexpr const char* kClassName = "YomiApiMessage";

  YomiApiMessage() = default;
  YomiApiMessage(std::shared_ptr<YomiApiObject> o, uint32_t t) : object(std::move(o)), type(t) {}

  // A new message of type 5 carrying the object.
  static std::shared_ptr<YomiApiMessage> messageWithObject(std::shared_ptr<YomiApiObject> object);
  static std::shared_ptr<YomiApiMessage> messageWithObjectAndType(
      std::shared_ptr<YomiApiObject> object, uint32_t type);

  // An "ApiVersion" below 1 gives an empty message (type 0, no object). The object comes
  // from the nested archive in "object"; anything there but an object wrapper is none.
  static std::shared_ptr<YomiApiMessage> decode(const kit::Value::Dictionary& fields);

  std::shared_ptr<YomiApiObject> object;
  uint32_t type = 0;

  std::string className() const override { return kClassName; }
  // "ApiVersion" 1, "type", and "object": the bytes of a keyed archive whose root is a
  // YomiApiObjectCoderImpl holding the object.
  kit::Value::Dictionary encode() const override;
};
