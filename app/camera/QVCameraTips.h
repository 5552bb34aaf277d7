// The camera's tip bubble: the self-timer's texts, and only one on screen at a time (a
// new camera tip clears every one already shown).
//   0 "关闭", 1 "3 秒", 2 "5 秒", 3 "10 秒", 4 the guide "点此打开倒计时拍摄模式";
//   other types show the bubble without text.
#pragma once

#include "app/frame/QVTips.h"
#include "platform/foundation/NotificationCenter.h"

class QVCameraTips : public QVTips {
 public:
  static constexpr const char* kNotifyTips = "notifyTips";

 protected:
  void doinit(int type) override;

 private:
  kit::Observation othersShown_;
};
