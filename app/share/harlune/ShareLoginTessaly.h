// The social-space login (share service code 5): the client's own login dialog, then the
// account (token, expiry, open id) in the share settings. The service keeps no friends.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/base/SettingKeys.h"
#include "app/harlune/HarluneOAuth.h"
#include "app/share/ShareLoginBase.h"

class ShareLoginTessaly : public ShareLoginBase, public HarluneSessionDelegate {
 public:
  static constexpr int kShareCode = 5;
  static constexpr const char* kAccessTokenKey = setting::kHarluneAccessToken.name;
  static constexpr const char* kExpirationDateKey = setting::kHarluneExpireationDate.name;
  static constexpr const char* kOpenIdKey = setting::kHarluneOpenId.name;

  // Makes code 5 of ShareServices this login.
  static void registerService();
  // The permissions asked at login, in order.
  static std::vector<std::string> loginPermissions();
  // A client as sharing makes every one: the app id and portal host of the settings.
  static std::unique_ptr<HarluneOAuth> makeClient(HarluneSessionDelegate* delegate);

  ~ShareLoginTessaly() override;

  void shareLogin() override;
  void shareLoginOut() override;
  std::shared_ptr<SharePublishBase> createSharePhotoBase() override;

  // --- HarluneSessionDelegate
  void harluneDidLogin() override;
  void harluneDidNotLogin(bool cancelled) override;
  void harluneDidNotNetWork() override;
  void harluneLoginTimeOut() override;

  const std::vector<std::string>& permissions() const { return permissions_; }
  HarluneOAuth* harluneOAuth() const { return harluneOAuth_.get(); }

 private:
  std::vector<std::string> permissions_;
  std::unique_ptr<HarluneOAuth> harluneOAuth_;
};
