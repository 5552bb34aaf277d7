/*
 * Archives a content object by writing its class name under "objectType", an "ApiVersion" of 1 and
 * the fields of its class, and rebuilds it from such fields. The kinds table drives both
 * directions. objectTypeOf takes the first entry the object matches, and decode creates the entry
 * whose name matches. readFields then fills that entry with the same keys encode writes. Both test
 * text, extend, URL and result in that order, so image, audio, video and news objects use their
 * parent's fields.
 */
#include "app/harlune/YomiApiObjectCoderImpl.h"

#include <functional>
#include <limits>

#include "app/harlune/YomiArchiveFields.h"
#include "app/harlune/YomiArchivedURL.h"

namespace {
// Absent text or bytes become a null value, so the key is still written.
kit::Value textValue(const std::optional<std::string>& t) { return t ? kit::Value(*t) : kit::Value(); }
kit::Value dataValue(const std::optional<kit::Data>& d) { return d ? kit::Value(*d) : kit::Value(); }

// The nine archived classes, in the order an object is matched against them.
struct ObjectKind {
  const char* name;
  std::function<bool(const YomiApiObject&)> is;
  std::function<std::shared_ptr<YomiApiObject>()> make;
};

template <class T>
ObjectKind kind(const char* name) {
  return {name,
          [](const YomiApiObject& o) {
            // The base entry matches any object, so it must stay last; each subclass must come
            // before its parent (image before extend, audio, video and news before URL), or it
            // would archive under the parent's name.
            if constexpr (std::is_same_v<T, YomiApiObject>)
              return true;
            else
              return dynamic_cast<const T*>(&o) != nullptr;
          },
          [] { return std::make_shared<T>(); }};
}

const std::vector<ObjectKind>& kinds() {
  // Built on first use as a function-local static, whose initialization C++ runs only once even
  // across threads.
  static const std::vector<ObjectKind> k = {
      kind<YomiApiTextObject>("YomiApiTextObject"),
      kind<YomiApiImageObject>("YomiApiImageObject"),
      kind<YomiApiExtendObject>("YomiApiExtendObject"),
      kind<YomiApiAudioObject>("YomiApiAudioObject"),
      kind<YomiApiVideoObject>("YomiApiVideoObject"),
      kind<YomiApiNewsObject>("YomiApiNewsObject"),
      kind<YomiApiURLObject>("YomiApiURLObject"),
      kind<YomiApiResultObject>("YomiApiResultObject"),
      kind<YomiApiObject>("YomiApiObject"),
  };
  return k;
}

void readFields(YomiApiObject& o, const YomiArchiveFields& f) {
  o.title = f.text("title");
  o.description = f.text("description");
  if (auto* text = dynamic_cast<YomiApiTextObject*>(&o)) {
    text->text = f.text("text");
  } else if (auto* extend = dynamic_cast<YomiApiExtendObject*>(&o)) {
    extend->data = f.data("data");
    extend->previewImageData = f.data("previewImageData");
  } else if (auto* link = dynamic_cast<YomiApiURLObject*>(&o)) {
    // An integer outside the 32-bit range, such as 5000000000, becomes 0 (the URL kind) instead of
    // wrapping; a missing or non-integer field also reads as 0.
    int64_t target = f.integer("targetContentType");
    bool fits = target >= std::numeric_limits<int32_t>::min() &&
                target <= std::numeric_limits<int32_t>::max();
    link->targetContentType = fits ? int32_t(target) : 0;
    // Anything but an archived URL object leaves url empty.
    link->url = YomiArchivedURL::urlOf(f["url"]);
    link->previewImageData = f.data("previewImageData");
  } else if (auto* result = dynamic_cast<YomiApiResultObject*>(&o)) {
    result->error = f.text("error");
    result->errorDescription = f.text("errorDescription");
  }
}
}  // namespace

const char* YomiApiObjectCoderImpl::objectTypeOf(const YomiApiObject& object) {
  for (auto& k : kinds())
    if (k.is(object)) return k.name;
  // Reached only if the table matched nothing; its last, base entry matches every object.
  return "YomiApiObject";
}

kit::Value::Dictionary YomiApiObjectCoderImpl::encode() const {
  // A wrapper without object encodes as an empty dictionary, which decode turns back into a
  // wrapper without object.
  if (!obj) return {};
  kit::Value::Dictionary d;
  d["objectType"] = kit::Value(objectTypeOf(*obj));
  // Always 1; decode restores fields only when this value is at least 1.
  d["ApiVersion"] = kit::Value(1);
  d["title"] = textValue(obj->title);
  d["description"] = textValue(obj->description);
  if (auto* text = dynamic_cast<const YomiApiTextObject*>(obj.get())) {
    d["text"] = textValue(text->text);
  } else if (auto* extend = dynamic_cast<const YomiApiExtendObject*>(obj.get())) {
    d["data"] = dataValue(extend->data);
    d["previewImageData"] = dataValue(extend->previewImageData);
  } else if (auto* link = dynamic_cast<const YomiApiURLObject*>(obj.get())) {
    d["targetContentType"] = kit::Value(int64_t(link->targetContentType));
    d["url"] = YomiArchivedURL::valueOf(link->url);
    d["previewImageData"] = dataValue(link->previewImageData);
  } else if (auto* result = dynamic_cast<const YomiApiResultObject*>(obj.get())) {
    d["error"] = textValue(result->error);
    d["errorDescription"] = textValue(result->errorDescription);
  }
  return d;
}

std::shared_ptr<YomiApiObjectCoderImpl> YomiApiObjectCoderImpl::decode(
    const kit::Value::Dictionary& fields) {
  YomiArchiveFields f(fields);
  auto coder = std::make_shared<YomiApiObjectCoderImpl>();
  auto type = f.text("objectType");
  // A missing or non-text objectType gives a wrapper whose obj is null, not nullptr.
  if (!type) return coder;
  for (auto& k : kinds()) {
    if (*type != k.name) continue;
    coder->obj = k.make();
    // A missing ApiVersion reads as 0, so the object is made but every field stays absent.
    if (f.integer("ApiVersion") >= 1) readFields(*coder->obj, f);
    break;
  }
  return coder;
}
