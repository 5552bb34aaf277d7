/*
 * Implements the Douban client. login builds a fresh authorisation page, shows it over the login
 * window and loads the OAuth address, while shuoWithImage replaces any running request with a new
 * DoubanRequest. The client is the delegate of both the page and the request, and it relays each
 * outcome to the login or share delegate it was given. The destructor and login both detach a page
 * that still has this client as its delegate, so no callback reaches a client that is gone.
 */
#include "app/share/douban/Douban.h"

#include "app/frame/QVLoginPageParts.h"
#include "app/frame/QVSkinFactory.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Window.h"

std::string DoubanSettings::authHost() { return kit::Bundle::infoString(kAuthHostKey); }
std::string DoubanSettings::apiHost() { return kit::Bundle::infoString(kApiHostKey); }
std::string DoubanSettings::apiKey() { return kit::Bundle::infoString(kApiKeyKey); }
std::string DoubanSettings::redirectURI() { return kit::Bundle::infoString(kRedirectKey); }

Douban::~Douban() {
  // The delegate is cleared before the disconnect, so a cancelled post cannot call back into a
  // client that is being destroyed.
  if (request_) {
    request_->setDelegate(nullptr);
    request_->disconnect();
  }
  // A page still waiting for the user has nobody left to tell: it goes with its client.
  // One that has answered already finishes its slide by itself.
  if (authWebView_ && authWebView_->delegate() == this) {
    authWebView_->setDelegate(nullptr);
    authWebView_->dismissAndCleanUp();
  }
}

std::string Douban::authorizeAddress() {
  return "https://" + DoubanSettings::authHost() + kAuthPath + "?client_id=" + DoubanSettings::apiKey() +
         "&redirect_uri=" + DoubanSettings::redirectURI() + "&response_type=token";
}

void Douban::login(bool animated) {
  // A page from an earlier login that is still waiting is closed at once and cut off, so only the
  // new page can report an outcome.
  if (authWebView_ && authWebView_->delegate() == this) {
    authWebView_->setDelegate(nullptr);
    authWebView_->dismissAndCleanUp();
  }
  authWebView_ = std::make_shared<DoubanAuthorizeWebView>(DoubanSettings::redirectURI());
  authWebView_->setFrame(QVSkinFactory::getFullScreenBound());
  kit::HttpRequest request(authorizeAddress());
  request.timeout = kLoginTimeout;
  authWebView_->setDelegate(this);

  // When there is no login window, the page is added to no window, yet it is still loaded below.
  if (kit::Window* window = QVLoginPageWindow()) window->addSubview(authWebView_);
  if (animated) authWebView_->showWithAnimation();
  // Loaded once shown, so that a load failing at once closes a page that is in place.
  authWebView_->loadRequest(std::move(request));
}

void Douban::shuoWithImage(std::unique_ptr<ShuoWithImageObject> shuo) {
  if (!shuo) return;
  shuo->appID = DoubanSettings::apiKey();
  // Only one post runs per client: the previous request is cut off and cancelled before the new
  // one starts.
  if (request_) {
    request_->setDelegate(nullptr);
    request_->disconnect();
  }
  request_ = std::make_shared<DoubanRequest>();
  request_->setDelegate(this);
  request_->DoubanShuoWithImage(std::move(shuo));
}

void Douban::disconnect() {
  if (request_) request_->disconnect();
}

// Each outcome is this object's last act: the receiver may let the client go.

void Douban::DoubanDidLogin(DoubanAuthorizeWebView& page) {
  // The page's delegate is cleared first, so the page's later events, such as a load failing while
  // it slides away, reach no client.
  page.setDelegate(nullptr);
  if (loginDelegate_) loginDelegate_->DoubanDidLogin(*this);
}

void Douban::DoubanDidNotLogin(DoubanAuthorizeWebView& page) {
  page.setDelegate(nullptr);
  if (loginDelegate_) loginDelegate_->DoubanDidNotLogin(*this);
}

void Douban::DoubanDidNotNetWork(DoubanAuthorizeWebView& page) {
  page.setDelegate(nullptr);
  if (loginDelegate_) loginDelegate_->DoubanDidNotNetWork(*this);
}

void Douban::DoubanDidTimeOut(DoubanAuthorizeWebView& page) {
  page.setDelegate(nullptr);
  if (loginDelegate_) loginDelegate_->DoubanDidTimeOut(*this);
}

void Douban::DoubanDidLoginErr(DoubanAuthorizeWebView& page, int errorNo) {
  page.setDelegate(nullptr);
  if (loginDelegate_) loginDelegate_->DoubanDidLoginErr(*this, errorNo);
}

void Douban::DoubanRequestSuccess(DoubanRequest&) {
  if (shareDelegate_) shareDelegate_->DoubanShareSuccess(*this);
}

void Douban::DoubanRequestFailed(DoubanRequest&, int errorNo) {
  if (shareDelegate_) shareDelegate_->DoubanShareFailed(*this, errorNo);
}
