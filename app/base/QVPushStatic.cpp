/*
 * Holds six notice flags, each tied to an archive key through a pointer-to-member table and to a
 * notice id through flagForNotice. Setting or clearing a flag by id posts notifyPushs so badges
 * re-read. getNotifyStatus sums flags for the aggregate ids 0 and 2.
 */
#include "app/base/QVPushStatic.h"

#include <mutex>

#include "app/base/QVDevice.h"
#include "platform/foundation/NotificationCenter.h"

namespace {
// Field pointers by archive key, so encode and decode cannot drift apart.
struct Flag {
  const char* key;
  bool QVPushStatic::*field;
};
// A flag added here is covered at once by doInit, encode and decode; flagForNotice and
// getNotifyStatus still need their own cases for it.
constexpr Flag kFlags[] = {
    {"checkUpdate", &QVPushStatic::checkUpdate}, {"gotoYomiweb", &QVPushStatic::gotoYomiweb},
    {"gotoSinaweb", &QVPushStatic::gotoSinaweb}, {"gotoFerrow", &QVPushStatic::gotoFerrow},
    {"gotoSkill", &QVPushStatic::gotoSkill},     {"filterLibrary", &QVPushStatic::filterLibrary},
};
}  // namespace

std::shared_ptr<QVPushStatic> QVPushStatic::getPushStatic() {
  return std::make_shared<QVPushStatic>();
}

void QVPushStatic::doInit() {
  for (auto& f : kFlags) this->*f.field = false;
}

kit::Value::Dictionary QVPushStatic::encode() const {
  kit::Value::Dictionary d;
  for (auto& f : kFlags) d[f.key] = kit::Value(this->*f.field);
  return d;
}

std::shared_ptr<QVPushStatic> QVPushStatic::decode(const kit::Value::Dictionary& fields) {
  auto p = getPushStatic();
  for (auto& f : kFlags) {
    auto it = fields.find(f.key);
    // A key absent from the archive, or one whose value is not true, decodes as false.
    p.get()->*f.field = it != fields.end() && it->second.toBool();
  }
  return p;
}

void QVPushStatic::registerArchiveClass() {
  static std::once_flag once;
  // The store's create calls this on every creation; call_once keeps the registration to a single
  // entry.
  std::call_once(once, [] {
    kit::ArchiveRegistry::registerClass(kClassName,
                                        [](const kit::Value::Dictionary& f) { return decode(f); });
  });
}

namespace {
constexpr int kChineseLanguage = 2;
}  // namespace

bool* QVPushStatic::flagForNotice(int noticeId) {
  switch (noticeId) {
    case 1: return &checkUpdate;
    case 3: return &gotoYomiweb;
    case 4: return &gotoSinaweb;
    case 5: return &gotoFerrow;
    case 6: return &gotoSkill;
    case 7: return &filterLibrary;
    default: return nullptr;
  }
}

void QVPushStatic::addNotify(int noticeId) {
  bool* flag = flagForNotice(noticeId);
  // Ids 0 and 2 only count flags, so they have no flag here and change nothing.
  if (!flag) return;
  *flag = true;
  updateStatus();
}

void QVPushStatic::updateStatus() { kit::NotificationCenter::defaultCenter().post(kNotifyPushs); }

void QVPushStatic::removeNotify(int noticeId) {
  bool* flag = flagForNotice(noticeId);
  if (!flag) return;
  *flag = false;
  updateStatus();
}

int QVPushStatic::getNotifyStatus(int noticeId) const {
  // The tips notice is only offered where the tips pages exist: on Chinese devices.
  bool skill = gotoSkill && QVDevice::language() == kChineseLanguage;
  switch (noticeId) {
    // Each bool adds as 0 or 1; with checkUpdate, gotoFerrow and filterLibrary set, id 0 gives 3
    // and id 2 gives 2. gotoSkill counts only through skill.
    case 0: return checkUpdate + gotoYomiweb + gotoSinaweb + gotoFerrow + skill + filterLibrary;
    case 2: return checkUpdate + gotoFerrow;
    case 6: return skill;
    default: {
      // flagForNotice is non-const only because it hands out a writable pointer; here the flag is
      // just read.
      const bool* flag = const_cast<QVPushStatic*>(this)->flagForNotice(noticeId);
      return flag ? *flag : 0;
    }
  }
}
