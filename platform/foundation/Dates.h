// Dates every layer shares.
#pragma once

#include "platform/foundation/Value.h"

namespace kit {

// The platform's "distant future": the start of year 4001, later than any real date.
// Expiry dates that never come use it.
constexpr Date distantFuture() { return Date{64092211200.0}; }

}  // namespace kit
