// Reading the decoded fields of a messenger record from a keyed archive. Archives come
// from shared boards another app writes, so every read is type-checked: a field of the
// wrong kind reads as absent, never as a converted value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

class YomiArchiveFields {
 public:
  explicit YomiArchiveFields(const kit::Value::Dictionary& fields) : fields_(fields) {}

  const kit::Value& operator[](const char* key) const;
  std::optional<std::string> text(const char* key) const;
  std::optional<kit::Data> data(const char* key) const;
  // Integers only (a stored real or BOOL is not an integer field); 0 when absent.
  int64_t integer(const char* key) const;

 private:
  const kit::Value::Dictionary& fields_;
};

// Puts every messenger record class on the keyed-archive allow-list (once per process).
void YomiApiRegisterArchiveClasses();
