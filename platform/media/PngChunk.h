// A private chunk in a finished PNG file.
#pragma once

#include <cstdint>
#include <vector>

namespace kit {

// The same PNG with one private chunk placed right after IHDR, so that the chunk's data
// starts at byte 41 of the file (readers that look there rather than walk the chunks
// find it). `type` is four letters; an ancillary, private, safe-to-copy type
// (lower, lower, upper, lower) is skipped by every decoder. Empty on an unknown layout.
std::vector<uint8_t> insertPNGChunkAfterHeader(const std::vector<uint8_t>& png, const char (&type)[5],
                                               const std::vector<uint8_t>& data);

}  // namespace kit
