// Square toasts: a symbol and a short word on a rounded background, chosen by style,
// which the caller fades out with disappearAnimation (its block removes the toast).
// `QVLongTextSquareTips` sizes itself to a longer text of one or more lines.
//
//   auto toast = std::make_shared<QVSquareTips>();
//   toast->initWithCenterWithStyle({160, 240}, 5);
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

class QVLabel;

class QVSquareTips : public kit::View {
 public:
  static constexpr double kSide = 100;
  // The styles that tell how a network request ended badly.
  static constexpr int kNoNetworkStyle = 3;    // "无网络"
  static constexpr int kTimedOutStyle = 4;     // "连接超时"
  static constexpr int kLoadFailedStyle = 10;  // "加载失败"

  QVSquareTips() = default;

  // A 100 x 100 toast centred at `center`.
  virtual void initWithCenterWithStyle(kit::Point center, int style);
  // After a pause, fades the toast out, then runs `block` (finished or not).
  virtual void disappearAnimation(std::function<void()> block);

  int style() const { return style_; }
  kit::ImageView* background() const { return background_.get(); }
  kit::ImageView* symbol() const { return symbol_.get(); }
  QVLabel* description() const { return description_.get(); }

 protected:
  virtual void initSubviews();
  void fadeOut(double delay, std::function<void()> block);
  std::shared_ptr<kit::ImageView> makeBackground();
  std::shared_ptr<QVLabel> makeDescription(const std::string& text);

  int style_ = 0;
  std::shared_ptr<kit::ImageView> background_;
  std::shared_ptr<kit::ImageView> symbol_;
  std::shared_ptr<QVLabel> description_;
};

class QVLongTextSquareTips : public QVSquareTips {
 public:
  void initWithCenterWithStyle(kit::Point center, int style) override;
  void disappearAnimation(std::function<void()> block) override;

  int lineCount() const { return lineCount_; }
  void setLineCount(int n) { lineCount_ = n; }
  kit::Point viewCenter() const { return viewCenter_; }
  void setViewCenter(kit::Point p) { viewCenter_ = p; }

 protected:
  void initSubviews() override;

 private:
  int lineCount_ = 1;
  kit::Point viewCenter_;
};
