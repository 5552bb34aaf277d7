// JSON text into the value tree: objects become dictionaries, arrays arrays, integers
// Int, other numbers Real, true/false Bool, null Null. Outside text is parsed without
// exceptions; anything that is not one whole JSON document gives nothing.
#pragma once

#include <optional>
#include <string_view>

#include "platform/foundation/Value.h"

namespace kit {

std::optional<Value> valueFromJson(std::string_view text);

}  // namespace kit
