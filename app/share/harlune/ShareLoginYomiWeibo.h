// The microblog login (share service code 3): a full-screen page of its own, sliding up
// over the window, around the microblog's OAuth 2 authorise page. The token comes back
// in a navigation to the configured redirect address; the account goes into the share
// settings and the friend list is refreshed. The friend hooks it is made with go to every
// compose screen it makes.
#pragma once

#include <memory>
#include <string>

#include "app/frame/QVLoginPageParts.h"
#include "app/frame/QVView.h"
#include "app/harlune/OpenSdkOauth.h"
#include "app/share/ShareFriendHooks.h"
#include "app/share/ShareLoginBase.h"
#include "platform/web/WebView.h"

class ShareLoginYomiWeibo : public ShareLoginBase, public kit::WebViewDelegate {
 public:
  static constexpr int kShareCode = 3;
  static constexpr double kSlideDuration = 0.4;

  // Makes code 3 of ShareServices this login, with `friends`.
  static void registerService(ShareFriendHooks friends);

  // Builds the page (not shown yet).
  explicit ShareLoginYomiWeibo(ShareFriendHooks friends);
  ~ShareLoginYomiWeibo() override;

  void shareLogin() override;
  void shareLoginOut() override;
  std::shared_ptr<SharePublishBase> createSharePhotoBase() override;
  std::shared_ptr<SharePublishBase> createShareToFriendPhotoBase() override;
  std::shared_ptr<SharePublishBase> createSuggestToFriendPhotoBase() override;

  // --- The page
  // Puts the page on the key window (sliding up from below when animated).
  void show(bool animated);
  // Takes the page away (sliding down when animated).
  void cancelLogin(bool animated);
  void removeWebView();
  // "取消".
  void onCloseButtonTouched();

  // --- kit::WebViewDelegate
  bool webViewShouldStartLoad(kit::WebView&, const kit::HttpRequest& request, kit::WebNavigationType) override;
  void webViewDidStartLoad(kit::WebView&) override;
  void webViewDidFinishLoad(kit::WebView&) override;
  void webViewDidFailLoad(kit::WebView&, const kit::WebError& error) override;

  const ShareFriendHooks& friends() const { return friends_; }
  OpenSdkOauth* openSdkOauth() const { return openSdkOauth_.get(); }
  kit::WebView* webView() const { return parts_.webView.get(); }
  QVProgressView* processView() const { return parts_.processView.get(); }
  QVView* viewControl() const { return viewControl_.get(); }
  QVLabelButton* cancelButton() const { return parts_.cancelButton.get(); }
  QVTopBar* topBar() const { return parts_.topBar.get(); }

 private:
  // Whether `address` goes to the configured redirect address's host.
  static bool isRedirect(const std::string& address);
  // Takes the account from the redirect; false when it lacks the token, open id or key.
  bool storeAccount(const std::string& address);

  ShareFriendHooks friends_;
  std::unique_ptr<OpenSdkOauth> openSdkOauth_;
  std::shared_ptr<QVView> viewControl_;
  QVLoginPageParts parts_;
  bool closing_ = false;
};
