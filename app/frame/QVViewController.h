// The base of the program's screens: registered for skin changes for its whole life
// (subclasses re-apply their looks in updateSkin) and shown in portrait only.
#pragma once

#include "app/frame/QVSkinFactory.h"
#include "platform/ui/ViewController.h"

class QVViewController : public kit::ViewController, public QVSkinClient {
 public:
  QVViewController() = default;

  bool shouldAutorotateToInterfaceOrientation(int orientation) override { return orientation == 1; }
  unsigned supportedInterfaceOrientations() const override {
    return kit::InterfaceOrientationMaskPortrait;
  }
};
