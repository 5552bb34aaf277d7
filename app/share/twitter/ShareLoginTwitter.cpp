/*
 * Plugs the Twitter login page into the share logins. Registration maps kShareCode to a fresh
 * instance, shareLogin pushes the page, and each page callback becomes one share-delegate report.
 * The page gets this object through weak_from_this, so it must be owned by a shared_ptr, as the
 * registered factory makes it; otherwise the page has no delegate.
 */
#include "app/share/twitter/ShareLoginTwitter.h"

#include "app/frame/QVNavigationAnimation.h"
#include "app/share/ShareServices.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

void ShareLoginTwitter::registerService() {
  ShareServices::registerLogin(kShareCode, [] { return std::make_shared<ShareLoginTwitter>(); });
}

void ShareLoginTwitter::shareLogin() {
  kit::Window* window = kit::Application::shared().keyWindow();
  // Only a navigation controller at the key window's root can take the page. Any other root, or no
  // key window, ends the login as an error.
  auto* navigation = window ? dynamic_cast<kit::NavigationController*>(window->rootViewController()) : nullptr;
  if (!navigation) {
    KIT_LOGE("twitter: no screen stack to show the login on");
    if (auto* d = delegate()) d->shareDidLoginErr(*this);
    return;
  }
  auto page = KD_OAuthTwitterController::controllerToEnterCredentialsWithDelegate(weak_from_this());
  // The navigation stack owns the page once pushed; keeping it weakly lets the page's release go
  // ahead.
  page_ = page;
  auto animation = QVNavigationAnimation::animationWithNavigation(navigation);
  animation->setType(QVNavigationAnimation::kTypeMoveIn);
  animation->setDirection(1);
  animation->pushViewControllerAndImage(page, {});
}

// The user name is ignored; only success is reported.
void ShareLoginTwitter::OAuthTwitterControllerAuthenticatedWithUsername(const std::optional<std::string>&) {
  if (auto* d = delegate()) d->shareDidLogin(*this);
}

void ShareLoginTwitter::OAuthTwitterControllerFailed(KD_OAuthTwitterController&) {
  if (auto* d = delegate()) d->shareDidLoginErr(*this);
}

void ShareLoginTwitter::OAuthTwitterControllerCanceled(KD_OAuthTwitterController&) {
  if (auto* d = delegate()) d->shareDidNotLogin(*this);
}

void ShareLoginTwitter::OAuthTwitterControllerNetNotWork(KD_OAuthTwitterController&) {
  if (auto* d = delegate()) d->shareDidNotNetWork(*this);
}

void ShareLoginTwitter::OAuthTwitterControllerNetCanntReach(KD_OAuthTwitterController&) {
  if (auto* d = delegate()) d->shareDidLoginTimeOut(*this);
}
