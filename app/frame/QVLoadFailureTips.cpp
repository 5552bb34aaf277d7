/*
 * Maps an HttpError code to one of three QVSquareTips styles. It shows a single toast in the host
 * that takes no touches and removes itself when its fade ends.
 */
#include "app/frame/QVLoadFailureTips.h"

#include "app/frame/QVSquareTips.h"
#include "platform/foundation/HttpClient.h"

int QVLoadFailureTips::styleForError(int errorCode) {
  switch (errorCode) {
    case kit::HttpError::NotConnectedToInternet: return QVSquareTips::kNoNetworkStyle;
    case kit::HttpError::TimedOut:
    case kit::HttpError::CannotFindHost: return QVSquareTips::kTimedOutStyle;
    default: return QVSquareTips::kLoadFailedStyle;
  }
}

void QVLoadFailureTips::show(kit::View& host, kit::Point center, int errorCode) {
  // A toast still on screen is removed first, so only the latest failure shows.
  if (toast_) toast_->removeFromSuperview();
  auto toast = std::make_shared<QVSquareTips>();
  toast->initWithCenterWithStyle(center, styleForError(errorCode));
  toast->setUserInteractionEnabled(false);
  host.addSubview(toast);
  toast_ = toast;
  // The completion captures the toast weakly, so it holds no reference and only removes a toast
  // that still exists.
  std::weak_ptr<QVSquareTips> weak = toast;
  toast->disappearAnimation([weak] {
    if (auto t = weak.lock()) t->removeFromSuperview();
  });
}

QVSquareTips* QVLoadFailureTips::toast() const { return toast_ && toast_->superview() ? toast_.get() : nullptr; }
