// Replacing a whole folder in one step.
#pragma once

#include <string>

namespace kit {

// Puts the folder `from` in the place of the folder `to` in one step: a reader sees the
// old folder or the new one, never a mix. An existing `to` is swapped out and then
// removed (when that removal is cut short, the old folder is left at `from`). False,
// with both left as they were, when the swap fails.
bool replaceDirectory(const std::string& from, const std::string& to);

}  // namespace kit
