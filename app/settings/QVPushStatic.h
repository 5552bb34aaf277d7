// The persistent set of notice flags behind the red badge dots. The settings store keeps
// one set under the user key "app_pushStatic" and archives it with the other user
// settings; readers take it from the store and change it in place.
#pragma once

#include <memory>
#include <string>

#include "platform/foundation/Archivable.h"

class QVPushStatic : public kit::Archivable {
 public:
  static constexpr const char* kClassName = "QVPushStatic";

  QVPushStatic() { doInit(); }

  // A new set with every flag clear (the store's default).
  static std::shared_ptr<QVPushStatic> getPushStatic();
  // Makes the class readable from keyed archives (safe to call more than once).
  static void registerArchiveClass();

  void doInit();

  bool checkUpdate = false;
  bool gotoYomiweb = false;
  bool gotoSinaweb = false;
  bool gotoFerrow = false;
  bool gotoSkill = false;
  bool filterLibrary = false;

  // Archiving: the six flags under their own names; a missing key reads as NO.
  std::string className() const override { return kClassName; }
  kit::Value::Dictionary encode() const override;
  static std::shared_ptr<QVPushStatic> decode(const kit::Value::Dictionary& fields);
};
