// The messenger protocol's Base64: the standard alphabet with "=" fill and no line
// breaks when encoding; when decoding, every byte outside the alphabet and "=" is
// skipped, so wrapped or padded text from the other app still reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

std::string base64_encode(const uint8_t* bytes, size_t length);
// Nothing when the counted characters are none or not a multiple of four.
std::optional<kit::Data> base64_decode(const char* text, size_t length);
