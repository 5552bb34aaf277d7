/*
 * Builds the content objects and converts the common content object to and from a dictionary
 * value. The factory functions only move their arguments into new shared objects. Two templates
 * serve them: one for the extend and image pair, one for the URL kinds. Title and description live
 * on the base class, so the constructors assign them in the body. objectWithDictionary reads back
 * the keys toDictionary writes, and a field of the wrong kind gives nullptr for the whole object
 * rather than being dropped.
 */
#include "app/harlune/YomiApiObject.h"

namespace {
// Shared by the extend and image factories; the image class inherits the extend constructor, so
// one argument order serves both.
template <class T>
std::shared_ptr<T> makeExtend(std::optional<kit::Data> data, std::optional<kit::Data> preview,
                              std::optional<std::string> title,
                              std::optional<std::string> description) {
  return std::make_shared<T>(std::move(data), std::move(preview), std::move(title),
                             std::move(description));
}

// Shared by both URL factories; the target content type is passed through without any range check.
template <class T>
std::shared_ptr<T> makeLink(std::optional<kit::Url> url, std::optional<std::string> title,
                            std::optional<std::string> description,
                            std::optional<kit::Data> preview, int32_t targetContentType) {
  return std::make_shared<T>(std::move(url), std::move(title), std::move(description),
                             std::move(preview), targetContentType);
}
// A list whose every element is of kind T (text or bytes); nothing otherwise.
template <class T>
std::optional<std::vector<T>> listOf(const kit::Value& value) {
  // A non-list value fails the whole read, as does any element of the wrong kind below; an empty
  // list gives an empty vector, not nothing.
  if (!value.isArray()) return std::nullopt;
  std::vector<T> list;
  for (auto& e : *value.array()) {
    // string() and data() give a pointer that is null when the element holds another kind; the
    // branch is chosen at compile time, so only the accessor for T is used.
    const T* element;
    if constexpr (std::is_same_v<T, std::string>)
      element = e.string();
    else
      element = e.data();
    if (!element) return std::nullopt;
    list.push_back(*element);
  }
  return list;
}
}  // namespace

std::shared_ptr<YomiApiTextObject> YomiApiTextObject::objectWithText(std::optional<std::string> text) {
  return std::make_shared<YomiApiTextObject>(std::move(text));
}

YomiApiExtendObject::YomiApiExtendObject(std::optional<kit::Data> d,
                                         std::optional<kit::Data> preview,
                                         std::optional<std::string> t,
                                         std::optional<std::string> desc)
    : data(std::move(d)), previewImageData(std::move(preview)) {
  title = std::move(t);
  description = std::move(desc);
}

std::shared_ptr<YomiApiExtendObject> YomiApiExtendObject::objectWithDataPreviewImageDataTitleDescription(
    std::optional<kit::Data> data, std::optional<kit::Data> preview,
    std::optional<std::string> title, std::optional<std::string> description) {
  return makeExtend<YomiApiExtendObject>(std::move(data), std::move(preview), std::move(title),
                                         std::move(description));
}

std::shared_ptr<YomiApiImageObject> YomiApiImageObject::objectWithDataPreviewImageDataTitleDescription(
    std::optional<kit::Data> data, std::optional<kit::Data> preview,
    std::optional<std::string> title, std::optional<std::string> description) {
  return makeExtend<YomiApiImageObject>(std::move(data), std::move(preview), std::move(title),
                                        std::move(description));
}

YomiApiURLObject::YomiApiURLObject(std::optional<kit::Url> u, std::optional<std::string> t,
                                   std::optional<std::string> desc,
                                   std::optional<kit::Data> preview, int32_t target)
    : url(std::move(u)), previewImageData(std::move(preview)), targetContentType(target) {
  title = std::move(t);
  description = std::move(desc);
}

// A bare link: no title, description or preview, and the target is the URL kind, 0.
std::shared_ptr<YomiApiURLObject> YomiApiURLObject::objectWithURL(std::optional<kit::Url> url) {
  return makeLink<YomiApiURLObject>(std::move(url), std::nullopt, std::nullopt, std::nullopt,
                                    YomiApiTargetContentURL);
}

std::shared_ptr<YomiApiURLObject>
YomiApiURLObject::objectWithURLTitleDescriptionPreviewImageDataTargetContentType(
    std::optional<kit::Url> url, std::optional<std::string> title,
    std::optional<std::string> description, std::optional<kit::Data> preview,
    int32_t targetContentType) {
  return makeLink<YomiApiURLObject>(std::move(url), std::move(title), std::move(description),
                                    std::move(preview), targetContentType);
}

std::shared_ptr<YomiApiCommonContentObject>
YomiApiCommonContentObject::objectWithLayoutTypeTextArrayPictureArrayPreviewImageData(
    uint32_t layoutType, std::optional<std::vector<std::string>> textArray,
    std::optional<std::vector<kit::Data>> pictureArray, std::optional<kit::Data> preview) {
  // Fields are set one by one because the class has only its default constructor.
  auto o = std::make_shared<YomiApiCommonContentObject>();
  o->layoutType = layoutType;
  o->textArray = std::move(textArray);
  o->pictureDataArray = std::move(pictureArray);
  o->previewImageData = std::move(preview);
  return o;
}

kit::Value YomiApiCommonContentObject::toDictionary() const {
  kit::Value::Dictionary d;
  // An absent list writes no key at all, so objectWithDictionary can tell an absent list from an
  // empty one.
  if (textArray) {
    kit::Value::Array texts;
    for (auto& t : *textArray) texts.push_back(kit::Value(t));
    d["textArray"] = kit::Value(std::move(texts));
  }
  if (pictureDataArray) {
    kit::Value::Array pictures;
    for (auto& p : *pictureDataArray) pictures.emplace_back(p);
    d["pictureArray"] = kit::Value(std::move(pictures));
  }
  // layoutType is always written, widened to 64 bits; the preview key keeps its lower-case "i",
  // and objectWithDictionary reads it under the same spelling.
  d["layoutType"] = kit::Value(int64_t(layoutType));
  if (previewImageData) d["previewimageData"] = kit::Value(*previewImageData);
  return kit::Value(std::move(d));
}

std::shared_ptr<YomiApiCommonContentObject> YomiApiCommonContentObject::objectWithDictionary(
    const kit::Value& dict) {
  if (!dict.isDictionary()) return nullptr;
  const kit::Value& texts = dict["textArray"];
  const kit::Value& pictures = dict["pictureArray"];
  // A key that is null or missing counts as absent, and at least one of the two lists must be
  // present: a dictionary holding only layoutType and a preview gives nullptr.
  if (texts.isNull() && pictures.isNull()) return nullptr;

  auto o = std::make_shared<YomiApiCommonContentObject>();
  // The assignment stores the list and tests it in one step; a present but ill-formed list such as
  // ["a", 3] makes the whole result nullptr.
  if (!texts.isNull() && !(o->textArray = listOf<std::string>(texts))) return nullptr;
  if (!pictures.isNull() && !(o->pictureDataArray = listOf<kit::Data>(pictures))) return nullptr;
  const kit::Value& layout = dict["layoutType"];
  if (!layout.isNull()) {
    if (!layout.isNumber()) return nullptr;
    // Any number is accepted and cut to 32 unsigned bits, so -1 becomes 4294967295.
    o->layoutType = uint32_t(layout.toInt());
  }
  const kit::Value& preview = dict["previewimageData"];
  if (!preview.isNull()) {
    // A preview of another kind fails the object rather than being skipped.
    if (!preview.isData()) return nullptr;
    o->previewImageData = *preview.data();
  }
  return o;
}
