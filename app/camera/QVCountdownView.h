// The self-timer's overlay over the preview: a large digit zooms in and fades once a
// second (N, N − 1, …, 1) while the next digit waits behind it; at the end it tells its
// delegate to shoot. A tap during the count asks the delegate to stop it.
// Types: 1 counts 3 s, 2 counts 5 s, 3 counts 10 s.
#pragma once

#include <memory>

#include "platform/ui/Animation.h"
#include "platform/ui/View.h"

class QVImageView;
class QVLabel;
namespace kit {
class TapGestureRecognizer;
}

class QVCountdownViewDelegate {
 public:
  virtual ~QVCountdownViewDelegate() = default;
  // The last digit has gone: time to shoot.
  virtual void countdownIsOver() = 0;
  // The user tapped the running count.
  virtual void countdownIsShutdown() = 0;
};

class QVCountdownView : public kit::View {
 public:
  static constexpr const char* kDigitAnimation = "countdownDigit";

  // Fills 320 × (screen height − 54) from `offset`; starts hidden, type 1.
  explicit QVCountdownView(kit::Point offset);
  ~QVCountdownView() override;

  void changeCountdownType(int type);
  // Ignored while running or without a delegate.
  void startCountdown();
  // Ends a running count at once; the delegate hears nothing.
  void stopCountdown();
  bool isRunning() const { return running_; }
  int getCountDownType() const { return currenttype_; }
  // 1 → 2 → 3 → 1 (0 also goes to 1).
  void changeToNextCountdownType();
  void tapped();
  // The vertical shift of both digits (−54 while the preview is moved up).
  void setNumberTranlateY(double y);
  void doCountdown() {}

  void setDelegate(QVCountdownViewDelegate* delegate) { delegate_ = delegate; }
  QVCountdownViewDelegate* delegate() const { return delegate_; }
  QVLabel* label() const { return label_.get(); }
  QVLabel* labelNext() const { return labelNext_.get(); }

 private:
  // Both digits back to the type's first number.
  void doChangelable();
  void lableAnimation();
  void animationDidStart();
  void animationDidStop();

  std::shared_ptr<QVImageView> background_;
  std::shared_ptr<QVLabel> label_;
  std::shared_ptr<QVLabel> labelNext_;
  std::shared_ptr<kit::TapGestureRecognizer> tapProfileImageRecognizer_;
  bool running_ = false;
  bool needInteruppt_ = false;
  int currenttype_ = 1;
  QVCountdownViewDelegate* delegate_ = nullptr;
};
