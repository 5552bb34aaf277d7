// Property-list data read as a collection of one expected kind: nothing when the data
// is unreadable or its top object is of another kind.
#pragma once

#include <optional>

#include "platform/foundation/Value.h"

struct Helpers {
  static std::optional<kit::Value::Array> arrayWithData(const kit::Data& data);
  static std::optional<kit::Value::Dictionary> dictionaryWithContentsOfData(const kit::Data& data);
};
