// Twitter among the share logins (share service code 9): the login page pushed on the
// screen stack of the key window, its outcomes told to the share-login delegate. The
// login's own record is the system account and the two share keys the page stores.
#pragma once

#include <memory>

#include "app/share/ShareLoginBase.h"
#include "app/share/twitter/KD_OAuthTwitterController.h"

class ShareLoginTwitter : public ShareLoginBase,
                          public KD_OAuthTwitterControllerDelegate,
                          public std::enable_shared_from_this<ShareLoginTwitter> {
 public:
  static constexpr int kShareCode = 9;

  // Makes code 9 of ShareServices this login.
  static void registerService();

  // Pushes a new login page on the key window's navigation stack (moving in from below).
  void shareLogin() override;
  // The page shown now, if any.
  std::shared_ptr<KD_OAuthTwitterController> page() const { return page_.lock(); }

  // The page's outcomes as share-login reports: success → shareDidLogin, refused or not
  // saved → shareDidLoginErr, "取消" → shareDidNotLogin, no network → shareDidNotNetWork,
  // time-out or unknown host → shareDidLoginTimeOut.
  void OAuthTwitterControllerAuthenticatedWithUsername(const std::optional<std::string>&) override;
  void OAuthTwitterControllerFailed(KD_OAuthTwitterController&) override;
  void OAuthTwitterControllerCanceled(KD_OAuthTwitterController&) override;
  void OAuthTwitterControllerNetNotWork(KD_OAuthTwitterController&) override;
  void OAuthTwitterControllerNetCanntReach(KD_OAuthTwitterController&) override;

 private:
  // Held weakly: the navigation stack owns the page, and its release sends the success.
  std::weak_ptr<KD_OAuthTwitterController> page_;
};
