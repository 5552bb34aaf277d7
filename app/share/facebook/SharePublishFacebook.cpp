/*
 * Configures the Facebook compose screen. After the base setup it hides the mention and topic
 * buttons, installs a SharePhotoFacebook sender, and on error 5 clears the stored expiry and logs
 * out through a fresh ShareLoginFacebook.
 */
#include "app/share/facebook/SharePublishFacebook.h"

#include "app/base/QVSettingManager.h"
#include "app/frame/QVButton.h"
#include "app/share/facebook/SharePhotoFacebook.h"
#include "app/share/facebook/ShareLoginFacebook.h"
#include "platform/foundation/Bundle.h"

void SharePublishFacebook::viewDidLoad() {
  SharePublishBase::viewDidLoad();
  btnAT()->setHidden(true);
  btnTopic()->setHidden(true);
}

void SharePublishFacebook::initSharePhotoClass() { replaceSender(std::make_shared<SharePhotoFacebook>()); }

std::string SharePublishFacebook::defineShareTypeName() { return kit::Bundle::localizedString("Facebook"); }

void SharePublishFacebook::SharePublishFailedWithErrorNo(int errorNo) {
  rejectLoginOrFail(errorNo, {kRejectedCode});
}

void SharePublishFacebook::RemoveUserInfo() {
  // An empty value clears the expiry setting before the logout.
  QVSettingManager::set(setting::kFacebookExpireIn, kit::Value());
  std::make_shared<ShareLoginFacebook>()->shareLoginOut();
}
