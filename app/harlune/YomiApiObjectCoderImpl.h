// The archive wrapper of a content object: it names the object's class in "objectType"
// and writes the fields of that class, so the content classes themselves never appear
// as archive classes.
#pragma once

#include <memory>

#include "app/harlune/YomiApiObject.h"
#include "platform/foundation/Archivable.h"

class YomiApiObjectCoderImpl : public kit::Archivable {
 public:
  static constexpr const char* kClassName = "YomiApiObjectCoderImpl";

  YomiApiObjectCoderImpl() = default;
  explicit YomiApiObjectCoderImpl(std::shared_ptr<YomiApiObject> o) : obj(std::move(o)) {}


  // The class name an object archives under: the first of text, image, extend, audio,
  // video, news, URL, result and base that the object is (subclasses included).
  static const char* objectTypeOf(const YomiApiObject& object);

  // Rebuilds the wrapper from decoded fields. An unknown "objectType" leaves it without
  // object; an "ApiVersion" below 1 leaves the named object empty.
  static std::shared_ptr<YomiApiObjectCoderImpl> decode(const kit::Value::Dictionary& fields);

  std::shared_ptr<YomiApiObject> obj;

  std::string className() const override { return kClassName; }
  kit::Value::Dictionary encode() const override;
};
