#include "app/camera/QVPreviewBar.h"

#include "app/frame/QVButton.h"
#include "app/frame/QVLabel.h"
#include "platform/foundation/Bundle.h"

namespace {
constexpr int kTitleStyle = 29;
}  // namespace

QVPreviewBar qvMakePreviewBar(double height, const void* target,
                              const std::function<void(QVButton&)>& pressed) {
  QVPreviewBar out;
  out.bar = QVBottomBar::createBottomBarWilthOffset({0, height - QVToolBar::kBarHeight});
  out.cross = out.bar->createButtonWithImageNormalAndOtherAndEnable(
      {10, 3, 50, 50}, "cross_normal.png", "cross_highlight.png", std::nullopt);
  out.tick = out.bar->createButtonWithImageNormalAndOtherAndEnable(
      {260, 3, 50, 50}, "tick_normal.png", "tick_highlight.png", std::nullopt);
  out.cross->setTag(0);
  out.tick->setTag(1);
  for (QVButton* b : {out.cross, out.tick})
    b->addTarget(target, [pressed](kit::Control& c, const kit::Event*) {
      pressed(static_cast<QVButton&>(c));
    }, kit::ControlEventTouchUpInside);
  // The bars' title style is white in both skins, unreadable on the pink skin's pale
  // bottom bar; this style is the same white title with a dark pink-skin colour.
  QVLabel* title = out.bar->creatLabel({80, 16, 160, 22});
  title->setLabelStyle(kTitleStyle);
  title->setText(kit::Bundle::localizedString("效果预览"));
  return out;
}
