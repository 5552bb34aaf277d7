// Douban (share service code 7) in the share framework: the login runs the Douban login
// page, which stores the token itself; this object only passes the outcome on. Logging
// out is the delayed logout of every service. Its compose screen is SharePublishDouban.
#pragma once

#include <memory>

#include "app/share/ShareLoginBase.h"
#include "app/share/douban/Douban.h"

class ShareLoginDouban : public ShareLoginBase, public DoubanLoginDelegate {
 public:
  static constexpr int kServiceCode = 7;

  ~ShareLoginDouban() override;

  // Makes this service's login known to the share framework.
  static void registerService();

  void shareLogin() override;
  void shareLoginOut() override;
  std::shared_ptr<SharePublishBase> createSharePhotoBase() override;

  // The client of the last login (null before one).
  Douban* douban() const { return douban_.get(); }

  // DoubanLoginDelegate
  void DoubanDidLogin(Douban&) override;
  void DoubanDidNotLogin(Douban&) override;
  void DoubanDidNotNetWork(Douban&) override;
  void DoubanDidTimeOut(Douban&) override;
  void DoubanDidLoginErr(Douban&, int errorNo) override;

 private:
  std::unique_ptr<Douban> douban_;
};
