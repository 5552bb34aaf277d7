// libFuzzer target for the readers of outside bytes: property lists (XML and binary)
// and keyed archives. Whatever the input, reading must end without a crash, a leak or
// unbounded work; what reads must also write back.
#include <cstddef>
#include <cstdint>

#include "platform/foundation/Archivable.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Plist.h"

namespace {

// A registered class, so archives that name it reach the object path.
class FuzzNote : public kit::Archivable {
 public:
  kit::Value::Dictionary fields;
  std::string className() const override { return "FuzzNote"; }
  kit::Value::Dictionary encode() const override { return fields; }
};

bool setUp() {
  kit::setLogSink([](const std::string&) {});
  kit::ArchiveRegistry::registerClass("FuzzNote", [](const kit::Value::Dictionary& f) {
    auto n = std::make_shared<FuzzNote>();
    n->fields = f;
    return n;
  });
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = setUp();
  (void)ready;
  kit::Data bytes(data, data + size);
  if (auto v = kit::Plist::read(bytes)) {
    kit::Plist::write(*v, kit::Plist::Format::Binary, true);
    kit::Plist::write(*v, kit::Plist::Format::Xml);
  }
  if (auto top = kit::KeyedUnarchiver::unarchive(bytes)) kit::KeyedArchiver::archive(*top);
  return 0;
}
