// The bottom bar of the compare view and the send-back preview: a cross at the left, a
// tick at the right (tags 0 and 1) and the title "效果预览" between them.
#pragma once

#include <functional>
#include <memory>

#include "app/frame/QVToolBar.h"
#include "platform/ui/Control.h"

class QVButton;

struct QVPreviewBar {
  std::shared_ptr<QVBottomBar> bar;
  QVButton* cross = nullptr;
  QVButton* tick = nullptr;
};

// A bar at the bottom of a view of `height`; both buttons send touch-up-inside to
// `pressed` with the button.
QVPreviewBar qvMakePreviewBar(double height, const void* target,
                              const std::function<void(QVButton&)>& pressed);
