// The common busy indicator: a 100 x 100 dark box with a spinner and, by style, a short
// status text. Made once per screen, hidden, and shown and hidden as often as needed.
//
//   auto progress = std::make_shared<QVProgressView>();
//   progress->initWithCenterAndStyle({160, 240}, 3);   // "发送中..."
#pragma once

#include <memory>

#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

class QVLabel;

class QVProgressView : public kit::View {
 public:
  static constexpr double kSide = 100;

  // A hidden plain view.
  explicit QVProgressView(const kit::Rect& frame = {});
  ~QVProgressView() override;

  // The box centred on `center`; style 0 no text, 1 "检测中...", 2 "加载中...",
  // 3 "发送中...".
  void initWithCenterAndStyle(kit::Point center, int style);
  // The box without text, centred in the area (offset, 320 x (screen height − 54)).
  void initWithOffset(kit::Point offset);

  void startProgress();
  void stopProgress();

  int style() const { return style_; }
  kit::ActivityIndicator* indicator() const { return indicator_.get(); }
  kit::ImageView* background() const { return background_.get(); }
  QVLabel* description() const { return description_.get(); }

 private:
  void initSubviews();

  int style_ = 0;
  std::shared_ptr<kit::ActivityIndicator> indicator_;
  std::shared_ptr<kit::ImageView> background_;
  std::shared_ptr<QVLabel> description_;
};
