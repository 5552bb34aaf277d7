/*
 * Points the in-app browser at the product website when given that attention type, and moves the
 * forward button to a fixed x after the base page has laid out its bar.
 */
#include "app/settings/pages/SettingWebSite.h"

#include "app/base/QVDevice.h"
#include "app/frame/QVButton.h"
#include "platform/foundation/Bundle.h"

namespace {
// This page's forward button sits closer to the back button than the base page's.
constexpr double kForwardX = 71;
}  // namespace

std::string SettingWebSite::websiteAddress() {
  return kit::Bundle::infoString(kWebsiteURLKey) + "?lang=" + QVDevice::languageString();
}

void SettingWebSite::setAttentionType(int type) {
  attentionType_ = type;
  // Other types only store the value; the title and address stay as they were.
  if (type != kProductWebsite) return;
  setTitleString(kit::Bundle::localizedString(kit::Bundle::infoString(kWebsiteHostKey)));
  setUrlString(websiteAddress());
}

void SettingWebSite::viewDidLoad() {
  QVWebPageViewController::viewDidLoad();
  if (auto* forward = webForward()) {
    kit::Rect f = forward->frame();
    f.origin.x = kForwardX;
    forward->setFrame(f);
  }
}
