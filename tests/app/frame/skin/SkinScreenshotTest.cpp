// One screen with the shared widgets in both skins, rendered to PNG files next to the
// test binary (skin_screen_0.png, skin_screen_1.png) for a person to look at. The checks
// only make sure the skin change reached what is drawn.
#include <gmock/gmock.h>

#include "app/frame/QVBubbleTips.h"
#include "app/frame/QVImageView.h"
#include "app/frame/QVLabel.h"
#include "app/frame/QVLabelButton.h"
#include "app/frame/QVNotifyButton.h"
#include "app/frame/QVProgressView.h"
#include "app/frame/QVSquareTips.h"
#include "app/frame/QVTips.h"
#include "app/frame/QVToolBar.h"
#include "app/base/QVPushStatic.h"
#include "platform/foundation/Files.h"
#include "platform/media/ImageCodec.h"
#include "platform/ui/Renderer.h"
#include "tests/app/frame/skin/SkinTestSupport.h"

namespace {

// Average brightness of a region of the screenshot (points at scale 2).
double brightness(const kit::Image& shot, kit::Rect r) {
  // Takes every second pixel each way, one sample per point at scale 2, and averages the mean of
  // R, G and B; a region with no samples yields 0 instead of dividing by zero.
  double sum = 0;
  int n = 0;
  for (int y = int(r.y() * 2); y < int(r.maxY() * 2); y += 2)
    for (int x = int(r.x() * 2); x < int(r.maxX() * 2); x += 2) {
      kit::RGBA8 p = shot.pixelAt(x, y);
      sum += (p.r + p.g + p.b) / 3.0;
      ++n;
    }
  return n ? sum / n : 0;
}

}  // namespace

TEST_F(SkinTest, ScreenWithBarsTipToastAndBubbleInBothSkins) {
  QVSettingManager::getUserDefaults("app_pushStatic").objectAs<QVPushStatic>()->addNotify(1);

  window->addSubview(QVSkinFactory::getBackgroundView());
  auto top = QVTopBar::createTopBarWilthOffset({0, 0}, true);
  top->creatLabel({80, 16, 160, 22})->setText("照片");
  auto back = std::make_shared<QVLabelButton>(kit::Rect(0, 0, 60, 49));
  back->setLeftCenter({10, 27});
  back->setLabelText("返回");
  top->addSubview(back);
  auto share = std::make_shared<QVLabelButton>(kit::Rect(0, 0, 60, 49));
  share->setRightCeneter({310, 27});
  share->setLabelText("分享");
  top->addSubview(share);
  window->addSubview(top);

  // 568 − 54 = 514 puts the bottom bar's top 54 points above the screen's bottom.
  auto bottom = QVBottomBar::createBottomBarWilthOffset({0, 568 - 54});
  auto settings = std::make_shared<QVNotifyButton>(kit::Rect(135, 2, 50, 50), 0);
  settings->setImageName("labelbutton_normal.png", 0);
  bottom->addSubview(settings);
  window->addSubview(bottom);

  auto tip = std::make_shared<QVTips>();
  tip->initWithTypeAndOffset(13, {0, 80});
  tip->setCenter({160, tip->center().y});
  window->addSubview(tip);
  auto large = std::make_shared<QVTipsLarge>();
  large->initWithTypeAndOffset(0, {12, 130});
  window->addSubview(large);
  std::shared_ptr<QVSquareTips> toast, longToast;
  auto progress = std::make_shared<QVProgressView>();
  progress->initWithCenterAndStyle({160, 390}, 2);
  progress->startProgress();
  window->addSubview(progress);
  auto bubble = std::make_shared<QVBubbleTips>();
  // The three bubbles point at y 500, 14 points above the bottom bar, with alignment 1 at the left
  // edge, 3 at the centre and 2 at the right.
  bubble->initWithAlignmentAndPointAndText(1, {11, 568 - 54 - 14}, "编辑");
  window->addSubview(bubble);
  auto bubbleMid = std::make_shared<QVBubbleTips>();
  bubbleMid->initWithAlignmentAndPointAndText(3, {160, 568 - 54 - 14}, "拼图");
  window->addSubview(bubbleMid);
  auto bubbleRight = std::make_shared<QVBubbleTips>();
  bubbleRight->initWithAlignmentAndPointAndText(2, {309, 568 - 54 - 14}, "分享到微博");
  window->addSubview(bubbleRight);

  double barBrightness[2] = {};
  for (int mode : {0, 1}) {
    // changeSkinMode(1) toggles, so it is called only when the mode differs; the first pass keeps
    // the default skin.
    if (QVSkinFactory::getCurrentSkinMode() != mode) QVSkinFactory::changeSkinMode(1);
    // Toasts take the skin's images when they are made.
    if (toast) toast->removeFromSuperview();
    if (longToast) longToast->removeFromSuperview();
    toast = std::make_shared<QVSquareTips>();
    toast->initWithCenterWithStyle({85, 270}, 5);
    window->addSubview(toast);
    longToast = std::make_shared<QVLongTextSquareTips>();
    longToast->initWithCenterWithStyle({230, 270}, 1);
    window->addSubview(longToast);

    kit::Image shot = kit::screenshot(2);
    // 320 points at scale 2 give 640 pixels.
    ASSERT_EQ(shot.pixelWidth(), 640);
    std::string file = "skin_screen_" + std::to_string(mode) + ".png";
    EXPECT_TRUE(kit::writeFileAtomic(file, kit::encodePNG(shot)));
    // The sampled strip (x 100 to 220, y 5 to 15) lies in the top bar above the title label, clear
    // of the back and share buttons.
    barBrightness[mode] = brightness(shot, {100, 5, 120, 10});
  }
  // The dark bar turned pink (much lighter).
  EXPECT_GT(barBrightness[1], barBrightness[0] + 60);
}
