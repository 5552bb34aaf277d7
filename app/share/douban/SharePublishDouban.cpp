/*
 * Sets up the Douban compose screen on the shared publish base. It shows "#" and hides "@", sends
 * through a SharePhotoDouban, records outcomes under service code 7, and clears the stored Douban
 * account settings on request.
 */
#include "app/share/douban/SharePublishDouban.h"

#include "app/base/QVSettingManager.h"
#include "app/frame/QVButton.h"
#include "app/share/douban/SharePhotoDouban.h"
#include "platform/foundation/Bundle.h"

void SharePublishDouban::viewDidLoad() {
  SharePublishBase::viewDidLoad();
  btnAT()->setHidden(true);
  btnTopic()->setHidden(false);
}

// Each call installs a new sender in place of the one held before.
void SharePublishDouban::initSharePhotoClass() { replaceSender(std::make_shared<SharePhotoDouban>()); }

std::string SharePublishDouban::defineShareTypeName() { return kit::Bundle::localizedString("豆瓣广播"); }

void SharePublishDouban::saveSuccessStatisticRecord(SharePhotoBase&) { recordShareStatistic(kServiceCode, true); }

void SharePublishDouban::saveFailedStatisticRecord(SharePhotoBase&) { recordShareStatistic(kServiceCode, false); }

void SharePublishDouban::SharePublishFailedWithErrorNo(int errorNo) {
  // 103 is the sender's code for a refused token; the sender's catch-all -1 is not in this list.
  rejectLoginOrFail(errorNo, {103, 401, 403});
}

// All three Douban settings are cleared together, so no expiry or delay time is left behind
// without a token.
void SharePublishDouban::RemoveUserInfo() {
  QVSettingManager::set(setting::kDoubanAccessToken, "");
  QVSettingManager::set(setting::kDoubanExpireIn, kit::Value());
  QVSettingManager::set(setting::kDoubanDelayTime, kit::Value());
}
