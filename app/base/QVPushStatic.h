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
  // Posted (no object, no user info) whenever a notice flag is set or cleared.
  static constexpr const char* kNotifyPushs = "notifyPushs";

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

  // Notice ids: 1 checkUpdate, 3 gotoYomiweb, 4 gotoSinaweb, 5 gotoFerrow, 6 gotoSkill
  // (counted only on a Chinese device), 7 filterLibrary; 0 counts every flag, 2 counts
  // checkUpdate and gotoFerrow.
  // Sets the id's flag and posts "notifyPushs"; ids without a flag of their own do nothing.
  void addNotify(int noticeId);
  // How many notices are pending for the id (0 for unknown ids).
  int getNotifyStatus(int noticeId) const;
  // Clears the id's flag and posts "notifyPushs"; ids without a flag of their own do
  // nothing and post nothing.
  void removeNotify(int noticeId);
  // Posts "notifyPushs" so every badge re-reads its notice.
  void updateStatus();

  // Archiving: the six flags under their own names; a missing key reads as NO.
  std::string className() const override { return kClassName; }
  kit::Value::Dictionary encode() const override;
  static std::shared_ptr<QVPushStatic> decode(const kit::Value::Dictionary& fields);

 private:
  bool* flagForNotice(int noticeId);
};
