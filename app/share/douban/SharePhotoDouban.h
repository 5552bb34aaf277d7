// The Douban sender: one status with the picture through a Douban client of its own.
// Failures keep the client's codes: 103 the token was refused, -1 anything else (a lost
// connection included).
#pragma once

#include <memory>

#include "app/share/SharePhotoBase.h"
#include "app/share/douban/Douban.h"

class SharePhotoDouban : public SharePhotoBase, public DoubanShareDelegate {
 public:

  ~SharePhotoDouban() override;

  void publishWeiboWithImage(const SharePhotoMsgWithImage& message) override;
  void stopSharePhoto() override;

  Douban* douban() const { return douban_.get(); }

  // DoubanShareDelegate
  void DoubanShareSuccess(Douban&) override;
  void DoubanShareFailed(Douban&, int errorNo) override;

 private:
  std::unique_ptr<Douban> douban_;
};
