/*
 * The skin mode and the cached screen bounds live in one function-local static; each mode change
 * is written to the stored setting and to the style sheet's row, and then reaches skinned objects
 * through the notification centre, where each QVSkinClient is registered under its own pointer.
 * initDefaultFactory has to run first for the style sheet's row to match the stored setting.
 */
#include "app/frame/QVSkinFactory.h"

#include "app/frame/QVImageView.h"
#include "app/base/QVFeedBackChecks.h"
#include "app/base/QVSettingManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Screen.h"

namespace {

// Switching to the pink skin arms this rate-the-app trigger; switching back disarms it.
constexpr int kSkinFeedbackBit = 3;

struct SkinState {
  int mode = 0;
  kit::Rect screen;  // cached while its width is not 0
};

SkinState& state() {
  static SkinState s;
  return s;
}

}  // namespace

QVSkinClient::QVSkinClient() { QVSkinFactory::registerUIFactory(this); }

QVSkinClient::~QVSkinClient() { QVSkinFactory::unregisterUIFactory(this); }

void QVSkinFactory::initDefaultFactory() {
  int mode = QVSettingManager::get(setting::kSkinMode);
  // Any stored value other than 1 becomes 0.
  state().mode = (mode == 1) ? 1 : 0;
  QVSkinStyleSheet::initSkinStyleSheet();
  QVSkinStyleSheet::changeSkin(state().mode);
}

int QVSkinFactory::getCurrentSkinMode() { return state().mode; }

void QVSkinFactory::changeSkinMode(int mode) {
  int next;
  // From mode 0: asking for 0 gives 1 and removes the trigger; asking for 1 also gives 1 but adds
  // it.
  if (mode == state().mode) {
    QVFeedBackChecks::remove(kSkinFeedbackBit);
    next = 1 - state().mode;
  } else {
    QVFeedBackChecks::add(kSkinFeedbackBit);
    next = (mode == 1) ? 1 : 0;
  }
  state().mode = next;
  QVSettingManager::set(setting::kSkinMode, next);
  // The sheet's row changes before the post, so clients restyling in their handlers read the new
  // mode's entries.
  QVSkinStyleSheet::changeSkin(next);
  kit::NotificationCenter::defaultCenter().post(kNotifyUpdateSkin);
}

std::string QVSkinFactory::getResourceName(const std::string& name) {
  return state().mode == 1 ? "pink_" + name : name;
}

kit::Image QVSkinFactory::getResourceImage(const std::string& name) {
  return kit::Image::named(getResourceName(name));
}

kit::Image QVSkinFactory::getResourceDefaultImage(const std::string& name) {
  return kit::Image::named(name);
}

std::optional<kit::Color> QVSkinFactory::getColor(int index) {
  return QVSkinStyleSheet::getColor(index);
}

const QVLabelStyleRecord* QVSkinFactory::getLabelStyle(int index) {
  return QVSkinStyleSheet::getLabelStyle(index);
}

void QVSkinFactory::registerUIFactory(QVSkinClient* object) {
  // The handler holds the raw pointer, which is why ~QVSkinClient has to unregister before the
  // object goes away.
  kit::NotificationCenter::defaultCenter().addObserver(
      object, kNotifyUpdateSkin, [object](const kit::Notification&) { object->notifyUpdateSkin(); });
}

void QVSkinFactory::unregisterUIFactory(QVSkinClient* object) {
  kit::NotificationCenter::defaultCenter().removeObserver(object, kNotifyUpdateSkin);
}

std::shared_ptr<QVImageView> QVSkinFactory::getBackgroundView() {
  auto view = std::make_shared<QVImageView>(getFullScreenBound());
  view->setImageName("center_background.png");
  return view;
}

kit::Rect QVSkinFactory::getFullScreenBound() {
  // A width of 0 means the bounds have not been read yet, including after resetForTesting.
  if (state().screen.size.width == 0) state().screen = kit::Screen::main().bounds();
  return state().screen;
}

kit::Size QVSkinFactory::getFullScreenSize() { return getFullScreenBound().size; }
double QVSkinFactory::getFullScreenWidth() { return getFullScreenBound().size.width; }
double QVSkinFactory::getFullScreenHeight() { return getFullScreenBound().size.height; }

void QVSkinFactory::resetForTesting() {
  state() = SkinState{};
  QVSkinStyleSheet::changeSkin(0);
}
