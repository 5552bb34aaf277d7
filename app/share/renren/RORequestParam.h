// Parameter objects of the Renren REST calls: the method name and its own parameters.
// The client adds the common ones (session, key, call id, version, format, signature).
#pragma once

#include <map>
#include <string>

#include "platform/foundation/Value.h"

class ROBaseParam {
 public:
  virtual ~ROBaseParam() = default;
  const std::string& method() const { return method_; }
  void setMethod(std::string method) { method_ = std::move(method); }
  // Text parameters, the method's own and the common ones once added.
  std::map<std::string, std::string>& params() { return params_; }
  const std::map<std::string, std::string>& params() const { return params_; }
  // The file part of a multipart call ("upload" for a photo); empty for a form call.
  virtual const kit::Data* file() const { return nullptr; }
  virtual std::string fileFieldName() const { return {}; }

 private:
  std::string method_;
  std::map<std::string, std::string> params_;
};

// "photos.upload": a JPEG and its caption, sent as a multipart body.
class ROPublishPhotoRequestParam : public ROBaseParam {
 public:
  ROPublishPhotoRequestParam(kit::Data imageFile, const std::string& caption) : imageFile_(std::move(imageFile)) {
    setMethod("photos.upload");
    params()["caption"] = caption;
  }
  const kit::Data* file() const override { return &imageFile_; }
  std::string fileFieldName() const override { return "upload"; }

 private:
  kit::Data imageFile_;
};

// "friends.getFriends": a page of the user's friends with the fields asked for.
class ROGetFriendsInfoRequestParam : public ROBaseParam {
 public:
  ROGetFriendsInfoRequestParam(const std::string& page, const std::string& count, const std::string& fields) {
    setMethod("friends.getFriends");
    params()["page"] = page;
    params()["count"] = count;
    params()["fields"] = fields;
  }
};
