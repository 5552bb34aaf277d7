#include "app/share/facebook/SharePhotoFacebook.h"

#include "app/base/Recorder.h"
#include "app/base/Statistics.h"
#include "platform/foundation/RunLoop.h"

SharePhotoFacebook::~SharePhotoFacebook() {
  if (connect_) connect_->cancel();
}

void SharePhotoFacebook::publishWeiboWithImage(const SharePhotoMsgWithImage& message) {
  FacebookRequest::Parameters parameters{{"picture", message.image()}, {"message", message.txtContent()}};
  std::weak_ptr<SharePhotoBase> weak = weak_from_this();
  performPublishAction([weak, parameters] {
    auto self = std::static_pointer_cast<SharePhotoFacebook>(weak.lock());
    if (!self) return;
    self->connect_ = FacebookRequest::startWithGraphPath(
        *FacebookSession::activeSession(), "/me/photos", parameters, "POST",
        [weak](const kit::Value&, const std::optional<FacebookError>& error) {
          // The completion comes on the client's queue; the outcome is told on the main thread.
          kit::MainQueue::async([weak, error] {
            auto sender = std::static_pointer_cast<SharePhotoFacebook>(weak.lock());
            if (!sender || !sender->connect_) return;  // stopped, or gone
            sender->connect_.reset();
            if (error) sender->sendfaildWithErrorNo(*error);
            else sender->sendSuccess();
          });
        });
  });
}

void SharePhotoFacebook::performPublishAction(std::function<void()> action) {
  auto session = FacebookSession::activeSession();
  if (session->isOpen()) {
    action();
    return;
  }
  // A closed session cannot open again: a fresh one takes the cached token.
  if (session->state() != FacebookSessionState::Created &&
      session->state() != FacebookSessionState::CreatedTokenLoaded) {
    session = std::make_shared<FacebookSession>(session->permissions());
    FacebookSession::setActiveSession(session);
  }
  session->openFromCache([action](FacebookSession&, FacebookSessionState state, const std::optional<FacebookError>&) {
    // Once, at the outcome of this open; later changes of the session are not ours.
    if (state == FacebookSessionState::Open || state == FacebookSessionState::ClosedLoginFailed) action();
  });
}

void SharePhotoFacebook::sendSuccess() {
  Statistics::instance().addActionRecorder(ShareRecorder(kServiceCode, 1));
  reportSuccess();
}

void SharePhotoFacebook::sendfaildWithErrorNo(const FacebookError& error) {
  Statistics::instance().addActionRecorder(ShareRecorder(kServiceCode, 0));
  reportFailed(error.code);
}

void SharePhotoFacebook::stopSharePhoto() {
  if (connect_) connect_->cancel();
  connect_.reset();
  setDelegate(nullptr);
}
