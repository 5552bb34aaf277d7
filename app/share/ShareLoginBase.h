// The base of every network service's login: the service runs its authorisation in
// shareLogin, stores the account in the share settings and reports to the delegate.
// Logging out is delayed: shareLoginOut only stamps the service; a login within a second
// of the stamp takes it back without asking the network, and anything later (another
// login, a share-bar refresh, the background save) wipes the stamped accounts.
#pragma once

#include <memory>
#include <string>

#include "app/base/SettingKeys.h"

class ShareLoginBase;
class SharePublishBase;

// Every callback is optional.
class ShareLoginDelegate {
 public:
  virtual ~ShareLoginDelegate() = default;
  virtual void shareDidLogin(ShareLoginBase&) {}
  virtual void shareDidNotLogin(ShareLoginBase&) {}
  virtual void shareDidNotNetWork(ShareLoginBase&) {}
  virtual void shareDidLoginTimeOut(ShareLoginBase&) {}
  virtual void shareDidLoginErr(ShareLoginBase&) {}
  virtual void shareDidLogout(ShareLoginBase&) {}
};

class ShareLoginBase {
 public:
  // A stamp younger than this is a logout taken back.
  static constexpr double kDelayedLogoutWindow = 1.0;

  virtual ~ShareLoginBase() = default;

  virtual void shareLogin() {}
  virtual void shareLoginOut() {}
  // The service's compose screens (nothing in the base).
  virtual std::shared_ptr<SharePublishBase> createSharePhotoBase() { return nullptr; }
  virtual std::shared_ptr<SharePublishBase> createShareToFriendPhotoBase() { return nullptr; }
  virtual std::shared_ptr<SharePublishBase> createSuggestToFriendPhotoBase() { return nullptr; }

  // Not owned; the screen that made the login outlives it.
  ShareLoginDelegate* delegate() const { return delegate_; }
  void setDelegate(ShareLoginDelegate* delegate) { delegate_ = delegate; }

 protected:
  // The opening of shareLogin for a service with a logout stamp: true when a stamp
  // younger than a second was taken back (shareDidLogin has been reported and the
  // service's own login must not run); otherwise every pending logout is committed.
  bool resumeDelayedLogin(const SettingKey<kit::Value>& stampKey);
  // shareLoginOut of a service with a stamp: the stamp now, then shareDidLogout.
  void stampLogout(const SettingKey<kit::Value>& stampKey);

 private:
  ShareLoginDelegate* delegate_ = nullptr;
};
