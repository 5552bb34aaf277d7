/*
 * Builds a filter icon from four layered subviews: the picture, a border image drawn over it, a
 * corner mark, and a shadowed caption centred near the bottom. A long-press recogniser forwards to
 * the virtual longPressHandler. The normal-group subclass adds a tap recogniser. A tap reports to
 * the delegate and then may show a tip for the current shown or hidden state. A stored counter per
 * state limits each tip to two showings. Both recognisers hold the icon weakly, so init() must run
 * once the icon is owned by a shared_ptr.
 */
#include "app/settings/filterlib/QVFilterSettingButton.h"

#include <cmath>

#include "app/base/QVSettingManager.h"
#include "app/frame/QVImageView.h"
#include "app/frame/QVLabel.h"
#include "app/frame/QVSkinFactory.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Font.h"
#include "platform/ui/Gestures.h"
#include "platform/ui/ImageView.h"

namespace {

// Uses the named font at 9 points when it loads, and otherwise the bold system font of the same
// size.
kit::Font captionFont() {
  if (auto f = kit::Font::fontWithName("HiraKakuProN-W6", 9)) return *f;
  return kit::Font::boldSystemFont(9);
}

// The tip of each state and the setting that counts how often it was shown.
constexpr int kShownTip = 18, kHiddenTip = 19;
// checkShowTips stops once the stored counter reaches this value, so counter values 0 and 1 each
// show a tip, which gives two showings per state.
constexpr int kTipShowings = 2;

}  // namespace

// --- The icon

QVFilterSettingButton::QVFilterSettingButton(const kit::Rect& frame) : kit::View(frame) {
  // The picture and the border share one rectangle, and the border is added second so it draws
  // over the picture. The mark's rectangle overlaps their top right corner.
  const kit::Rect picture(0, 4, 67, 75);
  imageView_ = std::make_shared<kit::ImageView>(picture);
  addSubview(imageView_);
  borderView_ = std::make_shared<QVImageView>(picture);
  borderView_->setImageName("filter_border.png");
  addSubview(borderView_);
  markView_ = std::make_shared<QVImageView>(kit::Rect(37, 0, 35, 26));
  addSubview(markView_);
  // The frame is written as centre minus half the size: a 72×20 label centred on (34, 64) starts
  // at x −2, y 54, so it spills two points past the icon's left edge.
  nameLabel_ = std::make_shared<QVLabel>(kit::Rect(34 - 36, 64 - 10, 72, 20));
  nameLabel_->setFont(captionFont());
  nameLabel_->setTextColor(kit::Color::white());
  nameLabel_->setBackgroundColor(kit::Color::clear());
  nameLabel_->setShadowColor(kit::Color::black());
  nameLabel_->setShadowOffset({1, 1});
  nameLabel_->setTextAlignment(kit::TextAlignment::Center);
  addSubview(nameLabel_);
}

QVFilterSettingButton::~QVFilterSettingButton() = default;

void QVFilterSettingButton::init() {
  updateMarkView();
  // A weak capture avoids a cycle from icon to recogniser to closure and back to icon. The cast
  // holds because the pointer comes from this very object.
  std::weak_ptr<kit::View> weak = weak_from_this();
  longPress_ = std::make_shared<kit::LongPressGestureRecognizer>([weak](kit::GestureRecognizer& g) {
    if (auto self = std::static_pointer_cast<QVFilterSettingButton>(weak.lock())) self->longPressHandler(g);
  });
  addGestureRecognizer(longPress_);
}

std::string QVFilterSettingButton::name() const { return nameLabel_->text(); }
void QVFilterSettingButton::setName(const std::string& name) { nameLabel_->setText(name); }

void QVFilterSettingButton::setIconName(const std::string& name) {
  imageView_->setImage(QVSkinFactory::getResourceDefaultImage(name));
}

void QVFilterSettingButton::hideBorderView(bool hidden) { borderView_->setHidden(hidden); }

void QVFilterSettingButton::startWigglingAnimation() { addAnimation(wigglingAnimation(), kWiggleKey); }
void QVFilterSettingButton::stopWigglingAnimation() { removeAnimation(kWiggleKey); }
// Wiggling is read from whether an animation exists under the key, so it turns false as soon as
// stopWigglingAnimation removes it.
bool QVFilterSettingButton::isWiggling() const { return animationForKey(kWiggleKey) != nullptr; }

std::shared_ptr<kit::Animation> QVFilterSettingButton::wigglingAnimation() {
  auto a = kit::BasicAnimation::make("transform.rotation.z");
  // π/100 radians is 1.8°. At 0.1 s each way with autoreverse, one full swing takes 0.2 s.
  a->fromValue = M_PI / 100;
  a->toValue = -M_PI / 100;
  a->duration = 0.1;
  a->autoreverses = true;
  a->repeatCount = kit::Animation::kRepeatForever;
  return a;
}

kit::Size QVFilterSettingButton::cropSizeBetweenTwoPointsTheTouch(kit::Point p, kit::Point q) {
  // Returns p − q, with x as width and y as height; either can be negative.
  return {p.x - q.x, p.y - q.y};
}

bool QVFilterSettingButton::thePointOutofRectTheRect(kit::Point p, const kit::Rect& r) {
  // Strict comparisons keep edge points inside. For a rectangle spanning x 0…67, a point at x 67
  // is not outside.
  return p.x < r.minX() || p.x > r.maxX() || p.y < r.minY() || p.y > r.maxY();
}

// --- The icon of a normal group

QVFilterSettingNormalBtn::~QVFilterSettingNormalBtn() { clearTips(); }

void QVFilterSettingNormalBtn::init() {
  // The base init calls updateMarkView virtually after construction, so this class's override
  // runs. With the defaults (not new, selected) it shows the tick.
  QVFilterSettingButton::init();
  std::weak_ptr<kit::View> weak = weak_from_this();
  tap_ = std::make_shared<kit::TapGestureRecognizer>([weak](kit::GestureRecognizer& g) {
    if (auto self = std::static_pointer_cast<QVFilterSettingNormalBtn>(weak.lock())) self->handleTap(g);
  });
  addGestureRecognizer(tap_);
}

void QVFilterSettingNormalBtn::setIsNew(bool isNew) {
  isNew_ = isNew;
  updateMarkView();
}

void QVFilterSettingNormalBtn::setSelected(bool selected) {
  selected_ = selected;
  updateMarkView();
}

void QVFilterSettingNormalBtn::updateMarkView() {
  // New outranks selected: while isNew_ is true, the new mark shows whatever selected_ is.
  markView_->setImageName(isNew_ ? "filter_new.png" : selected_ ? "filter_tick.png" : "filter_not_exist.png");
}

void QVFilterSettingNormalBtn::handleTap(kit::GestureRecognizer&) {
  // The delegate may drop the box (and this icon) while it handles the tap.
  auto self = shared_from_this();
  if (delegate()) delegate()->didFilterButtonTapped(*this);
  // Runs after the delegate call, so the tip reflects selected_ as the delegate may have just
  // changed it.
  checkShowTips();
}

void QVFilterSettingNormalBtn::longPressHandler(kit::GestureRecognizer& gesture) {
  auto self = shared_from_this();
  if (delegate()) delegate()->dragableViewDragWithCloneViewAndTarget(gesture, *this);
}

void QVFilterSettingNormalBtn::checkShowTips() {
  clearTips();
  // Each state has its own counter, so two shown-tips and two hidden-tips can appear
  // independently.
  const SettingKey<int>& key = selected_ ? setting::kFilterLibraryIconEnable : setting::kFilterLibraryIconDisable;
  int shown = QVSettingManager::get(key);
  if (shown >= kTipShowings) return;
  // The counter is raised before the tip appears, so a tip that is cleared at once still counts.
  QVSettingManager::set(key, shown + 1);
  enableTips_ = std::make_shared<QVTips>();
  enableTips_->initWithTypeAndOffset(selected_ ? kShownTip : kHiddenTip, {0, 0});
  enableTips_->setDelegate(this);
  // An x of 33.5 is half the 67-point picture width.
  enableTips_->setCenter({33.5, bounds().midY()});
  addSubview(enableTips_);
}

void QVFilterSettingNormalBtn::clearTips() {
  if (!enableTips_) return;
  // Moving the pointer out empties enableTips_ first, so a tipsWillRemove raised during clearTips
  // finds no match. The delegate is detached as well.
  auto tips = std::move(enableTips_);
  tips->setDelegate(nullptr);
  tips->clearTips();
}

void QVFilterSettingNormalBtn::tipsWillRemove(QVTips& tips) {
  // Drops the reference only when it is the current tip; callbacks from older tips are ignored.
  if (enableTips_.get() == &tips) enableTips_.reset();
}
