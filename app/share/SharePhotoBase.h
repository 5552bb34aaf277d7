// A sender posts one picture with its text to one network service and reports the
// outcome to the compose screen that made it. Every service's sender derives from
// SharePhotoBase; the compose screen hands it the picture and text in one
// SharePhotoMsgWithImage.
//
// What every sender keeps to, and the compose screen relies on:
//  - A sender serves one post and is never reused.
//  - publishWeiboWithImage reads the message at once (encodes the picture, copies the
//    text) and returns; the network work runs asynchronously and its outcome arrives on
//    the main thread.
//  - Exactly one of the three outcomes follows each post, unless it is stopped or the
//    client refuses the call at once. Before reporting, the sender detaches itself from
//    the client it used, so the client cannot call it again.
//  - The outcome is the sender's last act: the receiver may drop the sender while
//    reacting, and keeps it alive only until its callback has returned.
#pragma once

#include <memory>
#include <string>

#include "platform/media/Image.h"

// The picture and text of one post. The location and format fields are carried for the
// services' interfaces; nothing in the program sets them.
class SharePhotoMsgWithImage {
 public:
  const kit::Image& image() const { return image_; }
  void setImage(const kit::Image& image) { image_ = image; }
  const std::string& txtContent() const { return txtContent_; }
  void setTxtContent(const std::string& text) { txtContent_ = text; }
  const std::string& jing() const { return jing_; }
  void setJing(const std::string& longitude) { jing_ = longitude; }
  const std::string& wei() const { return wei_; }
  void setWei(const std::string& latitude) { wei_ = latitude; }
  const std::string& format() const { return format_; }
  void setFormat(const std::string& format) { format_ = format; }
  const std::string& clientip() const { return clientip_; }
  void setClientip(const std::string& address) { clientip_ = address; }
  const std::string& other() const { return other_; }
  void setOther(const std::string& other) { other_ = other; }

 private:
  kit::Image image_;
  std::string txtContent_, jing_, wei_, format_, clientip_, other_;
};

class SharePhotoBase;

// Every operation is required; the first argument is the sender.
class SharePhotoDelegate {
 public:
  virtual ~SharePhotoDelegate() = default;
  // The service accepted the post.
  virtual void sharePhotoSuccess(SharePhotoBase& sender) = 0;
  // The post failed for lack of network.
  virtual void sharePhotoNetDidNotWork(SharePhotoBase& sender) = 0;
  // The service or its client refused the post: the service's error code as the client
  // reports it, 0 when there is none.
  virtual void sharePhotoFailedWithErrorNo(SharePhotoBase& sender, int errorNo) = 0;
};

class SharePhotoBase : public std::enable_shared_from_this<SharePhotoBase> {
 public:
  virtual ~SharePhotoBase() = default;

  // Starts the post (nothing in the base).
  virtual void publishWeiboWithImage(const SharePhotoMsgWithImage& message) {}
  // Cancels a running post: its connection is cancelled (nothing in the base).
  virtual void stopSharePhoto() {}

  // Not owned: the compose screen that made the sender, which clears it before it lets
  // the sender go.
  SharePhotoDelegate* delegate() const { return delegate_; }
  void setDelegate(SharePhotoDelegate* delegate) { delegate_ = delegate; }

 protected:
  // Each reports one outcome to the delegate, when there is one. The sender stays alive
  // across the call even when the receiver drops its last reference to it.
  void reportSuccess();
  void reportNetDidNotWork();
  void reportFailed(int errorNo);

 private:
  SharePhotoDelegate* delegate_ = nullptr;
};
