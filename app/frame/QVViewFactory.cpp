/*
 * Builds each overlay afresh from skin images chosen through QVDevice: the language picks the
 * Chinese or English picture, and the system version picks the permission guide. Most guides go
 * through halvedGuide, which sizes the view to half the picture's upright pixel size at the
 * origin.
 */
#include "app/frame/QVViewFactory.h"

#include <string>

#include "app/base/QVDevice.h"
#include "app/frame/QVGuideView.h"
#include "app/frame/QVImageView.h"
#include "app/frame/QVLabel.h"
#include "platform/foundation/Bundle.h"

namespace {

constexpr int kChinese = 2;
constexpr int kSystem6 = 3;

const char* byLanguage(const char* chinese, const char* english) {
  // Only language kChinese picks the first name; every other language gets the second.
  return QVDevice::language() == kChinese ? chinese : english;
}

// A guide picture shown at half its pixel size at the origin. It keeps the touches that
// land on it while it shows.
std::shared_ptr<QVImageView> halvedGuide(const char* chinese, const char* english,
                                         bool fromBundleFile = false) {
  auto view = std::make_shared<QVGuideView>();
  // Set before the name, so the name is then read from the bundle file.
  if (fromBundleFile) view->setImageFromBundle();
  view->setImageName(byLanguage(chinese, english));
  const kit::Image& image = view->image();
  // A picture of 640 x 960 pixels gives a 320 x 480 view at (0, 0).
  view->setFrame({0, 0, image.uprightPixelWidth() / 2.0, image.uprightPixelHeight() / 2.0});
  return view;
}

}  // namespace

std::shared_ptr<kit::View> QVViewFactory::createNoPhotoView() {
  auto view = std::make_shared<kit::View>(kit::Rect(0, 0, 250, 230));
  auto picture = std::make_shared<QVImageView>(kit::Rect(0, 0, 250, 200));
  picture->setImageName("ps_nophoto.png");
  view->addSubview(picture);
  // The text fills the 30 points below the 250 x 200 picture.
  auto label = std::make_shared<QVLabel>(kit::Rect(0, 200, 250, 30));
  label->setText(kit::Bundle::localizedString("无照片"));
  label->setLabelStyle(28);
  label->setLabelAlignment(1);
  view->addSubview(label);
  return view;
}

std::shared_ptr<QVImageView> QVViewFactory::createAuthorizedGuide() {
  auto view = std::make_shared<QVImageView>(kit::Rect(0, 0, 320, 480));
  // System versions from kSystem6 up take the os6 pictures; each branch then chooses by language.
  bool system6 = QVDevice::osVersion() >= kSystem6;
  view->setImageName(system6 ? byLanguage("ap_guide_os6.png", "ap_guide_os6_en.png")
                             : byLanguage("ap_guide.png", "ap_guide_en.png"));
  return view;
}

std::shared_ptr<QVImageView> QVViewFactory::createPaintGuideBlur(int kind) {
  auto view = halvedGuide("paint_guide_bw.png", "paint_guide_bw_en.png");
  if (kind == 1) {
    // Placed at (18, 231), 127 x 167, in the guide's own coordinates; only kind 1 adds it, and
    // every other kind returns the bare guide.
    auto blur = std::make_shared<QVImageView>(kit::Rect(18, 231, 127, 167));
    blur->setImageName("paint_guide_blur.png");
    view->addSubview(blur);
  }
  return view;
}

std::shared_ptr<QVImageView> QVViewFactory::createPuzzleGuide() {
  return halvedGuide("puzzle_guide_cn.png", "puzzle_guide_en.png", true);
}

std::shared_ptr<QVImageView> QVViewFactory::createPuzzleLongPressGuide() {
  return halvedGuide("puzzle_long_press_cn.png", "puzzle_long_press_en.png");
}

std::shared_ptr<QVImageView> QVViewFactory::createPuzzleDoubleClickGuide() {
  return halvedGuide("puzzle_double_click_cn.png", "puzzle_double_click_en.png");
}

std::shared_ptr<QVImageView> QVViewFactory::createFilterLibrayFavoriteGuide() {
  return halvedGuide("filterlibrary_longpress_change_cn.png", "filterlibrary_longpress_change_en.png");
}

std::shared_ptr<QVImageView> QVViewFactory::createFilterLibrayNormalGuide() {
  return halvedGuide("filterlibrary_longpress_add_cn.png", "filterlibrary_longpress_add_en.png");
}

std::shared_ptr<QVImageView> QVViewFactory::createFilterLibrayIconGuide() {
  // Returns a new normal guide, showing the same picture as createFilterLibrayNormalGuide.
  return createFilterLibrayNormalGuide();
}
