// The collage's tip banner. Only one is up at a time: a new tip posts "notifyPuzzleTips"
// before it starts listening to it, so the one shown before clears itself and the new
// one stays.
#pragma once

#include "app/frame/QVTips.h"
#include "platform/foundation/NotificationCenter.h"

class QVPuzzleTips : public QVTips {
 public:
  static constexpr const char* kNotifyPuzzleTips = "notifyPuzzleTips";
  enum Type { kSinglePhoto = 0, kBadAspect = 1, kTooMany = 2 };

  // The text of a type ("" for an unknown type).
  static std::string textOfType(int type);

 protected:
  void doinit(int type) override;

 private:
  kit::Observation observation_;
};
