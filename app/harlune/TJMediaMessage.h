// A message for the chat app: title, description, a thumbnail and one media object (a
// picture, music, video, web page, app-extend content or emoticon). Plain value holders;
// the protocol's size limits are checked only when a message is sent. An absent field
// (nothing) and an empty one are different: absent fields stay out of the record.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/media/Image.h"

// Base of the media objects; the concrete class decides the object's type code.
class TJMediaObject {
 public:
  virtual ~TJMediaObject() = default;
};

class TJImageObject : public TJMediaObject {
 public:
  static std::shared_ptr<TJImageObject> object() { return std::make_shared<TJImageObject>(); }
  std::optional<kit::Data> imageData;
  std::optional<std::string> imageUrl;
};

class TJMusicObject : public TJMediaObject {
 public:
  static std::shared_ptr<TJMusicObject> object() { return std::make_shared<TJMusicObject>(); }
  std::optional<std::string> musicUrl;
  std::optional<std::string> musicLowBandUrl;
};

class TJVideoObject : public TJMediaObject {
 public:
  static std::shared_ptr<TJVideoObject> object() { return std::make_shared<TJVideoObject>(); }
  std::optional<std::string> videoUrl;
  std::optional<std::string> videoLowBandUrl;
};

class TJWebpageObject : public TJMediaObject {
 public:
  static std::shared_ptr<TJWebpageObject> object() { return std::make_shared<TJWebpageObject>(); }
  std::optional<std::string> webpageUrl;
};

class TJAppExtendObject : public TJMediaObject {
 public:
  static std::shared_ptr<TJAppExtendObject> object() {
    return std::make_shared<TJAppExtendObject>();
  }
  std::optional<std::string> extInfo;
  std::optional<kit::Data> fileData;
  std::optional<std::string> url;
};

class TJEmoticonObject : public TJMediaObject {
 public:
  static std::shared_ptr<TJEmoticonObject> object() {
    return std::make_shared<TJEmoticonObject>();
  }
  std::optional<kit::Data> emoticonData;
};

class TJMediaMessage {
 public:
  static std::shared_ptr<TJMediaMessage> message() { return std::make_shared<TJMediaMessage>(); }

  // thumbData becomes the image's JPEG at quality 0.6; an empty image changes nothing.
  void setThumbImage(const kit::Image& image);

  std::optional<std::string> title;
  std::optional<std::string> description;
  std::optional<kit::Data> thumbData;
  std::shared_ptr<TJMediaObject> mediaObject;
};
