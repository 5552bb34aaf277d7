/*
 * Looks up archive fields by key with kind checks, and registers the decoder of each messenger
 * record class with the archive registry once per process.
 */
#include "app/harlune/YomiArchiveFields.h"

#include <mutex>

#include "app/harlune/YomiApiAdItem.h"
#include "app/harlune/YomiApiMessage.h"
#include "app/harlune/YomiApiObjectCoderImpl.h"
#include "app/harlune/YomiArchivedURL.h"
#include "app/harlune/YomiDataArray.h"
#include "app/harlune/YomiPluginMetadata.h"

const kit::Value& YomiArchiveFields::operator[](const char* key) const {
  // Returned for a missing key; it is static so the returned reference outlives the call.
  static const kit::Value none;
  auto it = fields_.find(key);
  return it == fields_.end() ? none : it->second;
}

std::optional<std::string> YomiArchiveFields::text(const char* key) const {
  const kit::Value& v = (*this)[key];
  if (!v.isString()) return std::nullopt;
  return *v.string();
}

std::optional<kit::Data> YomiArchiveFields::data(const char* key) const {
  const kit::Value& v = (*this)[key];
  if (!v.isData()) return std::nullopt;
  return *v.data();
}

int64_t YomiArchiveFields::integer(const char* key) const {
  const kit::Value& v = (*this)[key];
  // A missing key and a stored 0 both read 0, so callers cannot tell them apart.
  return v.isInt() ? v.toInt() : 0;
}

namespace {
template <class T>
void allow() {
  // Each decoder's result is upcast to the base archivable pointer; a decode that returns nullptr
  // yields an empty pointer.
  kit::ArchiveRegistry::registerClass(T::kClassName, [](const kit::Value::Dictionary& fields) {
    return std::shared_ptr<kit::Archivable>(T::decode(fields));
  });
}
}  // namespace

void YomiApiRegisterArchiveClasses() {
  // call_once makes repeated or concurrent calls register the classes only once.
  static std::once_flag once;
  std::call_once(once, [] {
    allow<YomiArchivedURL>();
    allow<YomiApiObjectCoderImpl>();
    allow<YomiApiMessage>();
    allow<YomiDataArray>();
    allow<YomiPluginMetadata>();
    allow<YomiApiAdItem>();
  });
}
