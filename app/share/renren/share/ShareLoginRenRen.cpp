/*
 * Connects the shared Renren client to the share framework. A login first tries to resume a
 * delayed login. Otherwise it opens the client's login page with this object as the delegate, and
 * the client's callbacks become the framework's delegate reports.
 */
#include "app/share/renren/share/ShareLoginRenRen.h"

#include "app/share/ShareServices.h"
#include "app/share/friends/FriendListGet.h"
#include "app/share/renren/share/SharePublishRenRen.h"

void ShareLoginRenRen::registerService() {
  ShareServices::registerLogin(kServiceCode, [] { return std::make_shared<ShareLoginRenRen>(); });
}

void ShareLoginRenRen::shareLogin() {
  // When the base resumes the delayed login, the request is handled, so no page is opened.
  if (resumeDelayedLogin(setting::kRenRenDelayTime)) return;
  Renren::sharedRenren().authorizationInNavigationWithPermissonAndDelegate({kPermission}, this);
}

void ShareLoginRenRen::shareLoginOut() { stampLogout(setting::kRenRenDelayTime); }

std::shared_ptr<SharePublishBase> ShareLoginRenRen::createSharePhotoBase() {
  return std::make_shared<SharePublishRenRen>();
}

void ShareLoginRenRen::renrenDidLogin(Renren&) {
  // The friend list is refreshed before the delegate hears of the login, because the delegate may
  // drop this object.
  FriendListGet::getRenRenFriendList();
  if (auto* d = delegate()) d->shareDidLogin(*this);
}

// Only transport failures carry a meaning worth telling apart; anything else, or a code
// of another domain that happens to match, is a plain login error.
void ShareLoginRenRen::renrenLoginFailWithError(Renren&, const kit::WebError& error) {
  auto* d = delegate();
  if (!d) return;
  // The code treats -1009 as no network and -1001 or -1003 as a timeout.
  if (error.isUrlError(-1009)) d->shareDidNotNetWork(*this);
  else if (error.isUrlError(-1001) || error.isUrlError(-1003)) d->shareDidLoginTimeOut(*this);
  else d->shareDidLoginErr(*this);
}

void ShareLoginRenRen::renrenDialogDidCancel(Renren&) {
  if (auto* d = delegate()) d->shareDidNotLogin(*this);
}
