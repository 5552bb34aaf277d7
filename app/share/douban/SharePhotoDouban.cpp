/*
 * Sends a share message to Douban. Each publish makes a fresh client with this object as its share
 * delegate and fills the status from the message and the stored access token. The outcome is then
 * reported through the share base.
 */
#include "app/share/douban/SharePhotoDouban.h"

#include "app/base/QVSettingManager.h"

SharePhotoDouban::~SharePhotoDouban() {
  if (douban_) douban_->setShareDelegate(nullptr);
}

void SharePhotoDouban::publishWeiboWithImage(const SharePhotoMsgWithImage& message) {
  auto shuo = std::make_unique<ShuoWithImageObject>();
  shuo->content = message.txtContent();
  shuo->token = QVSettingManager::get(setting::kDoubanAccessToken);
  shuo->image = message.image();
  // The previous client is cut off before it is replaced, so it reports nothing more.
  if (douban_) douban_->setShareDelegate(nullptr);
  douban_ = std::make_unique<Douban>();
  douban_->setShareDelegate(this);
  douban_->shuoWithImage(std::move(shuo));
}

void SharePhotoDouban::stopSharePhoto() {
  if (douban_) douban_->disconnect();
}

void SharePhotoDouban::DoubanShareSuccess(Douban& client) {
  client.setShareDelegate(nullptr);
  reportSuccess();
}

void SharePhotoDouban::DoubanShareFailed(Douban& client, int errorNo) {
  client.setShareDelegate(nullptr);
  reportFailed(errorNo);
}
