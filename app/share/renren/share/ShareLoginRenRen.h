// Renren (share service code 6) in the share framework: the login runs the shared Renren
// client's login page, which stores the session itself; this object passes the outcome
// on and refreshes the Renren friend list after a login. Logging out is the delayed
// logout of every service. Its compose screen is SharePublishRenRen.
#pragma once

#include <memory>
#include <string>

#include "app/share/ShareLoginBase.h"
#include "app/share/renren/Renren.h"

class ShareLoginRenRen : public ShareLoginBase, public RenrenDelegate {
 public:
  static constexpr int kServiceCode = 6;
  // The one permission the login asks for.
  static constexpr const char* kPermission = "photo_upload";

  // Makes this service's login known to the share framework.
  static void registerService();

  void shareLogin() override;
  void shareLoginOut() override;
  std::shared_ptr<SharePublishBase> createSharePhotoBase() override;

  // RenrenDelegate: each report is this object's last act, the receiver may drop it.
  void renrenDidLogin(Renren&) override;
  void renrenLoginFailWithError(Renren&, const kit::WebError& error) override;
  void renrenDialogDidCancel(Renren&) override;
};
