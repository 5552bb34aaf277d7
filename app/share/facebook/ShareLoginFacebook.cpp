/*
 * Connects Facebook to the share framework. shareLogin replaces the active session with a fresh
 * one and opens it on the login page. The session's handler turns each state change into one
 * delegate call. A login with a token also stores the expiry setting. shareLoginOut clears that
 * setting, closes the session and deletes its cached token.
 */
#include "app/share/facebook/ShareLoginFacebook.h"

#include "app/base/QVSettingManager.h"
#include "app/share/ShareServices.h"
#include "app/share/facebook/SharePublishFacebook.h"
#include "platform/foundation/HttpClient.h"

void ShareLoginFacebook::registerService() {
  ShareServices::registerLogin(kServiceCode, [] { return std::make_shared<ShareLoginFacebook>(); });
}

void ShareLoginFacebook::shareLogin() {
  // The user always sees the page: a session still open is closed first.
  auto active = FacebookSession::activeSession();
  // Clearing the token forces the new session to start Created and show the login page; the old
  // session's handler hears Closed.
  if (active->isOpen()) active->closeAndClearTokenInformation();
  auto session = std::make_shared<FacebookSession>(std::vector<std::string>{"user_likes", "publish_actions"});
  FacebookSession::setActiveSession(session);
  // Held weakly so the session, which outlives this login, never keeps it alive.
  std::weak_ptr<ShareLoginFacebook> weak = weak_from_this();
  session->openWithBehavior(FacebookSession::kLoginBehaviorInlineWebView,
                            [weak](FacebookSession& s, FacebookSessionState state, const std::optional<FacebookError>& e) {
                              if (auto self = weak.lock()) self->sessionStateChanged(s, state, e);
                            });
}

void ShareLoginFacebook::sessionStateChanged(FacebookSession& session, FacebookSessionState,
                                             const std::optional<FacebookError>& error) {
  auto keep = shared_from_this();  // the delegate may let this login go
  auto* d = delegate();
  // With no error the code is 0, which reaches the token check below.
  const int code = error ? error->code : 0;
  if (code == kit::HttpError::NotConnectedToInternet) {
    if (d) d->shareDidNotNetWork(*this);
  } else if (code == kit::HttpError::TimedOut || code == kit::HttpError::CannotFindHost) {
    if (d) d->shareDidLoginTimeOut(*this);
  } else if (session.accessToken().empty()) {
    if (d) d->shareDidLoginErr(*this);
  } else {
    // An open session always has an expiry; the Date{} fallback is only for safety.
    QVSettingManager::set(setting::kFacebookExpireIn, kit::Value(session.expirationDate().value_or(kit::Date{})));
    if (d) d->shareDidLogin(*this);
  }
}

void ShareLoginFacebook::shareLoginOut() {
  // The setting is cleared before the session closes, so the handler's report of the close comes
  // after the setting is gone.
  QVSettingManager::set(setting::kFacebookExpireIn, kit::Value());
  FacebookSession::activeSession()->closeAndClearTokenInformation();
  if (auto* d = delegate()) d->shareDidLogout(*this);
}

std::shared_ptr<SharePublishBase> ShareLoginFacebook::createSharePhotoBase() {
  return std::make_shared<SharePublishFacebook>();
}
