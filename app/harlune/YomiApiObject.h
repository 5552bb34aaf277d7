// The content objects that travel between the program and the messenger app: plain
// value holders that check nothing when built. The converter tests them against the
// sending limits when it builds a share URL.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Url.h"
#include "platform/foundation/Value.h"

// The base of every content object: a title and a description, each possibly absent.
class YomiApiObject {
 public:
  virtual ~YomiApiObject() = default;

  std::optional<std::string> title;
  std::optional<std::string> description;
};

class YomiApiTextObject : public YomiApiObject {
 public:
  YomiApiTextObject() = default;
  explicit YomiApiTextObject(std::optional<std::string> t) : text(std::move(t)) {}
  static std::shared_ptr<YomiApiTextObject> objectWithText(std::optional<std::string> text);

  std::optional<std::string> text;
};

// Bytes with an optional preview (a file share).
class YomiApiExtendObject : public YomiApiObject {
 public:
  YomiApiExtendObject() = default;
  YomiApiExtendObject(std::optional<kit::Data> data, std::optional<kit::Data> preview,
                      std::optional<std::string> title, std::optional<std::string> description);
  static std::shared_ptr<YomiApiExtendObject> objectWithDataPreviewImageDataTitleDescription(
      std::optional<kit::Data> data, std::optional<kit::Data> preview,
      std::optional<std::string> title, std::optional<std::string> description);

  std::optional<kit::Data> data;
  std::optional<kit::Data> previewImageData;
};

// A picture in `data`, its thumbnail in `previewImageData`.
class YomiApiImageObject : public YomiApiExtendObject {
 public:
  using YomiApiExtendObject::YomiApiExtendObject;
  YomiApiImageObject() = default;
  static std::shared_ptr<YomiApiImageObject> objectWithDataPreviewImageDataTitleDescription(
      std::optional<kit::Data> data, std::optional<kit::Data> preview,
      std::optional<std::string> title, std::optional<std::string> description);
};

// The messenger's report on a share.
class YomiApiResultObject : public YomiApiObject {
 public:
  std::optional<std::string> error;
  std::optional<std::string> errorDescription;
};

// Kinds of link a URL object points to; the share URL names any other value "unknown".
enum YomiApiTargetContentType : int32_t {
  YomiApiTargetContentURL = 0,
  YomiApiTargetContentAudio = 1,
  YomiApiTargetContentVideo = 2,
  YomiApiTargetContentNews = 3,
};

class YomiApiURLObject : public YomiApiObject {
 public:
  YomiApiURLObject() = default;
  YomiApiURLObject(std::optional<kit::Url> url, std::optional<std::string> title,
                   std::optional<std::string> description, std::optional<kit::Data> preview,
                   int32_t targetContentType);
  static std::shared_ptr<YomiApiURLObject> objectWithURL(std::optional<kit::Url> url);
  static std::shared_ptr<YomiApiURLObject> objectWithURLTitleDescriptionPreviewImageDataTargetContentType(
      std::optional<kit::Url> url, std::optional<std::string> title,
      std::optional<std::string> description, std::optional<kit::Data> preview,
      int32_t targetContentType);

  std::optional<kit::Url> url;
  std::optional<kit::Data> previewImageData;
  int32_t targetContentType = YomiApiTargetContentURL;
};

// The URL kinds made with a fixed target content type; each is its own class.
template <class Self, int32_t Target>
class YomiApiTargetedURLObject : public YomiApiURLObject {
 public:
  static std::shared_ptr<Self> objectWithURLTitleDescriptionPreviewImageData(
      std::optional<kit::Url> url, std::optional<std::string> title,
      std::optional<std::string> description, std::optional<kit::Data> preview) {
    auto o = std::make_shared<Self>();
    o->url = std::move(url);
    o->title = std::move(title);
    o->description = std::move(description);
    o->previewImageData = std::move(preview);
    o->targetContentType = Target;
    return o;
  }
};

class YomiApiAudioObject : public YomiApiTargetedURLObject<YomiApiAudioObject, YomiApiTargetContentAudio> {};
class YomiApiVideoObject : public YomiApiTargetedURLObject<YomiApiVideoObject, YomiApiTargetContentVideo> {};
class YomiApiNewsObject : public YomiApiTargetedURLObject<YomiApiNewsObject, YomiApiTargetContentNews> {};

// Texts and pictures laid out by the messenger; made only by its class operations.
class YomiApiCommonContentObject : public YomiApiObject {
 public:
  static std::shared_ptr<YomiApiCommonContentObject> objectWithLayoutTypeTextArrayPictureArrayPreviewImageData(
      uint32_t layoutType, std::optional<std::vector<std::string>> textArray,
      std::optional<std::vector<kit::Data>> pictureArray, std::optional<kit::Data> preview);

  // The dictionary form: "textArray", "pictureArray", "layoutType", "previewimageData";
  // absent fields are left out.
  kit::Value toDictionary() const;
  // Nothing when the value is not a dictionary, has neither "textArray" nor
  // "pictureArray", or holds a value of the wrong kind.
  static std::shared_ptr<YomiApiCommonContentObject> objectWithDictionary(const kit::Value& dict);

  uint32_t layoutType = 0;
  std::optional<kit::Data> previewImageData;
  std::optional<std::vector<std::string>> textArray;
  std::optional<std::vector<kit::Data>> pictureDataArray;
};
