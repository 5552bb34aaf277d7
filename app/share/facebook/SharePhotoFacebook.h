// The Facebook sender: the picture and text to the user's photos through the graph
// service, on the active session (reopened from the token cache, without a page, when
// it is closed). It records the share statistics itself (service code 10). Every failed
// exchange is error 5.
#pragma once

#include <functional>
#include <memory>

#include "app/share/SharePhotoBase.h"
#include "app/share/facebook/FacebookRequest.h"

class SharePhotoFacebook : public SharePhotoBase {
 public:
  static constexpr int kServiceCode = 10;

  ~SharePhotoFacebook() override;

  void publishWeiboWithImage(const SharePhotoMsgWithImage& message) override;
  // Runs `action` with an open active session: at once, or once the session has been
  // opened from the cache (whatever the outcome of that).
  void performPublishAction(std::function<void()> action);
  void sendSuccess();
  void sendfaildWithErrorNo(const FacebookError& error);
  void stopSharePhoto() override;

 private:
  std::shared_ptr<FacebookRequestConnection> connect_;
};
