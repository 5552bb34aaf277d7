// libFuzzer target for the messenger's shared records: a board item unarchived with the
// messenger's record classes on the allow-list and archived again, and an address
// another app opened us with read as a message.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/harlune/YomiApiMessageAndUrlConverter.h"
#include "app/harlune/YomiArchiveFields.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (kit::setLogSink([](const std::string&) {}), YomiApiRegisterArchiveClasses(), true);
  (void)ready;
  kit::Data bytes(data, data + size);
  kit::Value object = kit::KeyedUnarchiver::unarchiveRootObject(bytes);
  if (!object.isNull()) kit::KeyedArchiver::archiveRootObject(object);
  auto url = kit::Url::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (url) {
    auto message = YomiApiMessageAndUrlConverter::messageWithUrlNoClipboard(url);
    if (message) YomiApiMessageAndUrlConverter::urlWithMessage(message);
  }
  return 0;
}
