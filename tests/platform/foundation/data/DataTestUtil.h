// Helpers for the data-format tests: hand-built binary property lists and a run of
// python3's plistlib as an independent reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace kit_test {

// A binary property list from raw object encodings (1-byte offsets and references are
// enough for the small fixtures; offsets use 2 bytes so lists may pass 255 bytes).
inline kit::Data bplist(const std::vector<std::vector<uint8_t>>& objects, uint64_t top = 0) {
  kit::Data out = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
  std::vector<uint16_t> offsets;
  for (auto& o : objects) {
    offsets.push_back(uint16_t(out.size()));
    out.insert(out.end(), o.begin(), o.end());
  }
  uint64_t table = out.size();
  for (auto off : offsets) {
    out.push_back(uint8_t(off >> 8));
    out.push_back(uint8_t(off));
  }
  uint8_t trailer[32] = {};
  trailer[6] = 2;  // offset size
  trailer[7] = 1;  // reference size
  auto put = [&](int at, uint64_t v) {
    for (int i = 7; i >= 0; --i, v >>= 8) trailer[at + i] = uint8_t(v);
  };
  put(8, objects.size());
  put(16, top);
  put(24, table);
  out.insert(out.end(), trailer, trailer + 32);
  return out;
}

// Runs python3 with `script` (argv[1] = path) and answers its standard output, or
// nothing when python3 is missing.
bool havePython();
std::string runPython(const std::string& script, const std::string& path);

}  // namespace kit_test
