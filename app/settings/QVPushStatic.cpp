/*
 * Keeps the six notice flags in one table of key and member-pointer pairs, so clearing, encoding
 * and decoding all walk the same pairs, and registers decode with the archive registry so archived
 * sets can be read back.
 */
#include "app/settings/QVPushStatic.h"

#include <mutex>

namespace {
// Field pointers by archive key, so encode and decode cannot drift apart.
struct Flag {
  const char* key;
  bool QVPushStatic::*field;
};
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
    // A missing key and a value that reads false both give false, so an archive without one of the
    // keys decodes with that flag clear.
    p.get()->*f.field = it != fields.end() && it->second.toBool();
  }
  return p;
}

void QVPushStatic::registerArchiveClass() {
  // call_once keeps the decoder from being registered twice, even when calls race.
  static std::once_flag once;
  std::call_once(once, [] {
    kit::ArchiveRegistry::registerClass(kClassName,
                                        [](const kit::Value::Dictionary& f) { return decode(f); });
  });
}
