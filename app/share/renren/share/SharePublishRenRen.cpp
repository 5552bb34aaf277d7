/*
 * Adapts the shared compose screen for Renren. It hides the topic button and moves "@" into its
 * place, installs the Renren sender and opens the Renren friend picker. It records statistics
 * under service code 6 and wipes the stored Renren account when a failure rejects the session.
 */
#include "app/share/renren/share/SharePublishRenRen.h"

#include "app/base/QVSettingManager.h"
#include "app/frame/QVButton.h"
#include "app/share/friends/ShareFriendPickerBase.h"
#include "app/share/renren/share/SharePhotoRenRen.h"
#include "platform/foundation/Bundle.h"

void SharePublishRenRen::viewDidLoad() {
  SharePublishBase::viewDidLoad();
  // Renren has no topics, so "#" stays hidden, but its frame still marks where "@" goes.
  btnTopic()->setHidden(true);
}

// Every layout (the first one while the base builds the screen) puts "@" where "#" is.
void SharePublishRenRen::placeSubviews(kit::Size keyboardSize) {
  SharePublishBase::placeSubviews(keyboardSize);
  if (btnAT() && btnTopic()) btnAT()->setFrame(btnTopic()->frame());
}

void SharePublishRenRen::initSharePhotoClass() { replaceSender(std::make_shared<SharePhotoRenRen>()); }

std::string SharePublishRenRen::defineShareTypeName() { return kit::Bundle::localizedString("人人网"); }

void SharePublishRenRen::btnATPress() {
  auto picker = std::make_shared<ShareFriendPickerRenRen>();
  picker->setDelegate(this);
  pushWithAnimation(std::move(picker));
}

void SharePublishRenRen::pushWithAnimation(std::shared_ptr<kit::ViewController> screen) {
  pushFriendPicker(std::move(screen));
}

void SharePublishRenRen::saveSuccessStatisticRecord(SharePhotoBase&) { recordShareStatistic(kServiceCode, true); }

void SharePublishRenRen::saveFailedStatisticRecord(SharePhotoBase&) { recordShareStatistic(kServiceCode, false); }

void SharePublishRenRen::SharePublishFailedWithErrorNo(int errorNo) {
  // 300 gets the long illegal-size tip. Any other code goes to rejectLoginOrFail, with 200, 201
  // and 202 as the codes that reject the session.
  if (errorNo == 300) ShareLongResultAnimation(kIllegalSizeTip);
  else rejectLoginOrFail(errorNo, {200, 201, 202});
}

void SharePublishRenRen::RemoveUserInfo() {
  for (const auto* key : {&setting::kRenRenAccessToken, &setting::kRenRenSecret, &setting::kRenRenSessionKey})
    QVSettingManager::set(*key, std::string());
  for (const auto* key : {&setting::kRenRenExpirationDate, &setting::kRenRenFriendlist, &setting::kRenRenDelayTime})
    QVSettingManager::set(*key, kit::Value());
}
