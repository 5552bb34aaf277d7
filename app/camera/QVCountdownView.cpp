/*
 * Runs the self-timer overlay. startCountdown shows the view and puts one animation group on the
 * front digit. Each group's stop callback either lowers the digit by one and starts the next
 * group, or ends the count. The front digit's tag holds the current number, and labelNext_ shows
 * the number after it, set as each group starts. stopCountdown sets needInteruppt_ and removes the
 * animation so the count ends without telling the delegate. A tap on the background either asks
 * the delegate to stop a running count or moves to the next type.
 */
#include "app/camera/QVCountdownView.h"

#include "app/frame/QVImageView.h"
#include "app/frame/QVLabel.h"
#include "app/frame/QVSkinFactory.h"
#include "platform/ui/Gestures.h"

namespace {

constexpr double kBarHeight = 54;
constexpr double kDigitSize = 300;
// The scale the digit rests at between passes, and the scale the grow animation starts from.
constexpr double kRestScale = 0.15;
constexpr int kDigitStyle = 3;
constexpr int kNextDigitStyle = 4;

// The first number of a type; 0 for a type without a count.
int firstNumber(int type) {
  switch (type) {
    case 1: return 3;
    case 2: return 5;
    case 3: return 10;
    default: return 0;
  }
}

}  // namespace

QVCountdownView::QVCountdownView(kit::Point offset)
    : kit::View({offset.x, offset.y, 320, QVSkinFactory::getFullScreenHeight() - kBarHeight}) {
  background_ = std::make_shared<QVImageView>(bounds());
  background_->setBackgroundColor(kit::Color::clear());
  background_->setUserInteractionEnabled(true);
  tapProfileImageRecognizer_ = std::make_shared<kit::TapGestureRecognizer>();
  tapProfileImageRecognizer_->addTarget(this, [this](kit::GestureRecognizer&) { tapped(); });
  background_->addGestureRecognizer(tapProfileImageRecognizer_);
  addSubview(background_);

  double height = bounds().height();
  // On screens taller than 480 the centre drops by half the bar height. For example, a 568 screen
  // gives a 514 view and a centre y of (514 + 54) / 2 = 284 instead of 257.
  kit::Point centre{bounds().width() / 2, QVSkinFactory::getFullScreenHeight() > 480
                                              ? (height + kBarHeight) / 2
                                              : height / 2};
  labelNext_ = std::make_shared<QVLabel>(kit::Rect(0, 0, kDigitSize, kDigitSize));
  labelNext_->setLabelStyle(kNextDigitStyle);
  labelNext_->setLabelAlignment(1);
  labelNext_->setCenter(centre);
  labelNext_->setText("3");
  addSubview(labelNext_);
  label_ = std::make_shared<QVLabel>(kit::Rect(0, 0, kDigitSize, kDigitSize));
  label_->setLabelStyle(kDigitStyle);
  label_->setLabelAlignment(1);
  label_->setCenter(centre);
  label_->setText("3");
  label_->setTag(3);
  // The digit is transparent at rest and is seen only while the group's fade runs.
  label_->setAlpha(0);
  label_->setTransform(kit::AffineTransform::scale(kRestScale, kRestScale));
  addSubview(label_);
  setHidden(true);
}

QVCountdownView::~QVCountdownView() {
  // The digit's animation may outlive the view by a loop turn; it must not call back.
  if (auto a = label_->animationForKey(kDigitAnimation)) a->delegate.reset();
}

void QVCountdownView::changeCountdownType(int type) {
  currenttype_ = type;
  doChangelable();
}

// A type with no count (firstNumber 0) leaves both labels and the tag untouched. Otherwise the tag
// is reset so the next run counts down from n.
void QVCountdownView::doChangelable() {
  int n = firstNumber(currenttype_);
  if (n == 0) return;
  label_->setText(std::to_string(n));
  labelNext_->setText(std::to_string(n));
  label_->setTag(n);
}

void QVCountdownView::startCountdown() {
  // Cleared even when the guard below returns, so a start during a running count undoes an earlier
  // stopCountdown.
  needInteruppt_ = false;
  if (running_ || !delegate_) return;
  setHidden(false);
  running_ = true;
  labelNext_->setHidden(false);
  lableAnimation();
}

void QVCountdownView::lableAnimation() {
  // Grow and fade last 0.5 s inside a 1.0 s group, so each number takes one second and the second
  // half of it has no animation.
  auto grow = kit::BasicAnimation::make("transform.scale");
  grow->fromValue = kRestScale;
  grow->toValue = 1.0;
  auto fade = kit::BasicAnimation::make("opacity");
  fade->fromValue = 1.0;
  fade->toValue = 0.1;
  for (auto* a : {grow.get(), fade.get()}) {
    a->duration = 0.5;
    a->repeatCount = 1;
    a->timingFunction = kit::TimingFunction::easeOut();
  }
  auto group = kit::AnimationGroup::make();
  group->duration = 1.0;
  group->removedOnCompletion = true;
  group->animations = {grow, fade};
  // The callbacks hold only a weak reference, so a view released mid-count is never called.
  // weak_from_this needs the view to be owned by a shared_ptr.
  std::weak_ptr<kit::View> weak = weak_from_this();
  group->delegate = kit::AnimationCallbacks::make(
      [weak](bool) {
        if (auto self = std::static_pointer_cast<QVCountdownView>(weak.lock())) self->animationDidStop();
      },
      [weak] {
        if (auto self = std::static_pointer_cast<QVCountdownView>(weak.lock())) self->animationDidStart();
      });
  label_->addAnimation(group, kDigitAnimation);
}

void QVCountdownView::animationDidStart() {
  // Puts the number after the current one behind the growing digit; tag 3 shows 2.
  labelNext_->setText(std::to_string(label_->tag() - 1));
}

void QVCountdownView::animationDidStop() {
  // The count ends after the pass that showed 1, or after a stop. Only an end without a stop
  // reaches countdownIsOver.
  if (label_->tag() <= 1 || needInteruppt_) {
    bool interrupted = needInteruppt_;
    // Resets labels and tag to the type's first number, ready for the next run.
    doChangelable();
    labelNext_->setHidden(false);
    setHidden(true);
    running_ = false;
    if (!interrupted && delegate_) delegate_->countdownIsOver();
    return;
  }
  int n = label_->tag() - 1;
  label_->setTag(n);
  label_->setText(std::to_string(n));
  label_->setAlpha(0);
  // At 1 there is no next number to show behind the front digit.
  if (n == 1) labelNext_->setHidden(true);
  lableAnimation();
}

void QVCountdownView::stopCountdown() {
  needInteruppt_ = true;
  label_->removeAllAnimations();
}

void QVCountdownView::tapped() {
  // This view does not stop a running count itself; the delegate's countdownIsShutdown decides.
  if (running_) {
    if (delegate_) delegate_->countdownIsShutdown();
  } else {
    changeToNextCountdownType();
  }
}

void QVCountdownView::changeToNextCountdownType() {
  switch (currenttype_) {
    case 1: changeCountdownType(2); break;
    case 2: changeCountdownType(3); break;
    default: changeCountdownType(1); break;
  }
}

// Keeps each label's scale and replaces only the y of its translation.
void QVCountdownView::setNumberTranlateY(double y) {
  for (auto* l : {label_.get(), labelNext_.get()}) {
    kit::AffineTransform t = l->transform();
    t.ty = y;
    l->setTransform(t);
  }
}
