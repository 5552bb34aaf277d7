// One-line tip banners that remove themselves after a delay: a stretchable skin
// background sized to a message from a fixed table, chosen by type. `QVTipsLarge` is the
// camera's slide-to-album hint with an arrow.
//
// Made in two steps so that subclasses bring their own types and frames:
//   auto tip = std::make_shared<QVTips>();
//   tip->initWithTypeAndOffset(3, {60, 0});      // delay 2 s
//   parent->addSubview(tip); tip->setDelegate(this);
#pragma once

#include <memory>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/View.h"

class QVImageView;
class QVLabel;
class QVTips;

class QVTipsDelegate {
 public:
  virtual ~QVTipsDelegate() = default;
  // The tip has left its superview; the caller drops its reference here.
  virtual void tipsWillRemove(QVTips& tips) = 0;
};

class QVTips : public kit::View {
 public:
  QVTips() = default;
  ~QVTips() override;

  // A 20 x 20 frame at `origin`, removed after 2 s.
  void initWithTypeAndOffset(int type, kit::Point origin);
  // The same with the given delay in seconds.
  void initWithTypeAndOffsetWithtimes(int type, kit::Point origin, int seconds);
  // Builds the tip for `type` in `frame` and schedules its removal after the delay set
  // before (a tip without a delay goes at the next turn of the run loop).
  void initWithTypeAndFrame(int type, const kit::Rect& frame);

  void setDelayTime(int seconds) { time_ = seconds; }
  int delayTime() const { return time_; }
  // The background (a skin image name) and the message; each resizes the tip.
  virtual void setImage(const std::string& name);
  virtual void setDescription(const std::string& text);
  std::string description() const;

  // The scheduled removal: leaves the superview, then tells the delegate (once).
  // Subclasses may hold the tip longer (the filter tips show a second text first).
  virtual void removeTips();
  // Cancels the scheduled removal and removes the tip at once.
  void clearTips();

  void setDelegate(QVTipsDelegate* delegate) { delegate_ = delegate; }
  QVLabel* label() const { return label_.get(); }
  QVImageView* imageView() const { return imageView_.get(); }

 protected:
  // Fills the tip for its type; subclasses with their own types override it.
  virtual void doinit(int type);
  void applyImage(const std::string& name, const kit::EdgeInsets& caps);
  // The label, made on first use with `style` and `alignment`.
  QVLabel& ensureLabel(int style, int alignment);

  std::shared_ptr<QVLabel> label_;
  std::shared_ptr<QVImageView> imageView_;

 private:
  int time_ = 0;
  QVTipsDelegate* delegate_ = nullptr;
  kit::RunLoop::CallId removal_{};
  bool scheduled_ = false;
  bool removed_ = false;
};

class QVTipsLarge : public QVTips {
 public:
  void setImage(const std::string& name) override;
  void setDescription(const std::string& text) override;

  int cycleTime() const { return cycleTime_; }
  void setCycleTime(int t) { cycleTime_ = t; }
  QVImageView* waitView() const { return waitView_.get(); }

 private:
  int cycleTime_ = 0;
  std::shared_ptr<QVImageView> waitView_;  // the arrow
};
