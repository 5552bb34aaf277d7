// The filter picker over a stand-in picture, in both skins, written as PNG files beside
// the test binary for a person to look at:
//   filter_picker_closed_<skin>.png  the closed picker with the picked filter's name
//   filter_picker_open_<skin>.png    the open strip with a group's filters and a tip
#include <gtest/gtest.h>

#include "app/filters/QVFilterGroupView.h"
#include "app/filters/QVFilterLabel.h"
#include "app/filters/QVFilterTips.h"
#include "platform/foundation/Files.h"
#include "platform/media/ImageCodec.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Renderer.h"
#include "tests/app/filters/picker/PickerTestSupport.h"

namespace {

class NoPage : public QVFilterGroupViewDelegate {
 public:
  void switchFilterWithIndex(int) override {}
};

class FilterPickerScreenshotTest : public PickerTest {
 protected:
  void save(const std::string& name) {
    kit::Image shot = kit::screenshot(2);
    EXPECT_EQ(shot.pixelWidth(), 640);
    EXPECT_TRUE(kit::writeFileAtomic(name, kit::encodePNG(shot)));
  }
  NoPage page;
};

TEST_F(FilterPickerScreenshotTest, ClosedAndOpenInBothSkins) {
  for (int mode : {0, 1}) {
    const std::string skin = mode ? "pink" : "default";
    if (QVSkinFactory::getCurrentSkinMode() != mode) QVSkinFactory::changeSkinMode(mode);
    auto old = window->subviews();
    for (auto& v : old) v->removeFromSuperview();
    auto picture = std::make_shared<kit::ImageView>(kit::Rect(0, 0, 320, 514));
    picture->setImage(kit::Image::named("Default-568h.png"));
    picture->setContentMode(kit::ContentMode::ScaleAspectFill);
    window->addSubview(picture);
    auto view = QVFilterGroupView::initWithPhaseAndOffset(0, {0, 414});
    view->setDelegate(&page);
    view->setActive(true);
    window->addSubview(view);

    view->switchFilterGroupWithAnimationWhenFinish(true, false, nullptr);
    view->strip().setSelectedGroupIndex(4);  // 风景
    advance(1);
    view->strip().midViewTapAt({3 * 67 + 30, 30});  // 夜景: a tip appears
    advance(0.5);
    ASSERT_NE(view->currentTips(), nullptr);
    save("filter_picker_open_" + skin + ".png");

    view->switchFilterGroupWithAnimationWhenFinish(false, false, nullptr);
    advance(5);
    EXPECT_FALSE(view->filterLabel().empty());
    save("filter_picker_closed_" + skin + ".png");
    QVSettingManager::setUserDefaultsWithIntValue(QVFilterGroupView::kTipsKey, 0);
  }
}

}  // namespace
