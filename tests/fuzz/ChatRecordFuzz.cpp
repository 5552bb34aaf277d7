// libFuzzer target for the records other apps leave on the shared chat boards: a board
// item read as a property list, each app's record in it turned into the request,
// response and message it carries, and written back.
#include <cstddef>
#include <cstdint>

#include "app/harlune/AppCommunicateData.h"
#include "app/harlune/PallowinApiUtil.h"
#include "platform/foundation/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (kit::setLogSink([](const std::string&) {}), true);
  (void)quiet;
  auto board = PallowinApiUtil::propertyListFromData(kit::Data(data, data + size));
  if (!board || !board->isDictionary()) return 0;
  for (const auto& [appId, value] : *board->dictionary()) {
    if (!value.isDictionary()) continue;
    auto record = AppCommunicateData::initWithPropertList(*value.dictionary());
    record->DataToReq();
    record->DataToResp();
    record->mediaMessage();
    record->textMessage();
    record->authRequest();
    record->mediaInternalMessage();
    PallowinApiUtil::dataFromPropertyList(kit::Value(record->propertList()));
  }
  return 0;
}
