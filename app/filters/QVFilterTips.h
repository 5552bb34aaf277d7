// The tip over the camera for a filter whose look is seen only after the shot: first
// what the filter does, then (with a clock icon) that the result shows after the shot.
#pragma once

#include <memory>
#include <string>

#include "app/frame/QVImageView.h"
#include "app/frame/QVTips.h"



class QVFilterTips : public QVTips {
 public:
  // Tip types: 1..5 name what the filter does; 0 only says that the look comes later.
  static constexpr int kWaitOnly = 0;
  // The tip type for a final filter id (0 for ids without a text of their own).
  static int getTypeByFiter(int finalFilterId);
  // The text of `type` shown first.
  static std::string firstTextOfType(int type);
  static const char* waitText() { return ": 拍后预览效果"; }

  // Removed after 2 s, placed at `origin`.
  void initWithTypeAndOffset(int type, kit::Point origin);

  // While a second text is due, shows it (keeping the centre) and leaves 2 s later.
  void removeTips() override;

  int repeatCount() const { return repeat_; }
  bool showsWaitIcon() const { return wait_ && !wait_->isHidden(); }

 protected:
  void doinit(int type) override;

 private:
  void showText(const std::string& text, bool withWait);

  int repeat_ = 0;
  std::shared_ptr<QVImageView> wait_;
};
