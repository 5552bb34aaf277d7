/*
 * Delivers each outcome to the delegate, holding a locked reference so the sender survives a
 * receiver that drops it during the callback.
 */
#include "app/share/SharePhotoBase.h"

void SharePhotoBase::reportSuccess() {
  auto keep = weak_from_this().lock();
  if (delegate_) delegate_->sharePhotoSuccess(*this);
}

void SharePhotoBase::reportNetDidNotWork() {
  auto keep = weak_from_this().lock();
  if (delegate_) delegate_->sharePhotoNetDidNotWork(*this);
}

void SharePhotoBase::reportFailed(int errorNo) {
  auto keep = weak_from_this().lock();
  if (delegate_) delegate_->sharePhotoFailedWithErrorNo(*this, errorNo);
}
