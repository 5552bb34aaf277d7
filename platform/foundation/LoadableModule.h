// Parts of the program that pull in many libraries it rarely needs (OpenCV's video
// readers, its object detector) are built as modules and loaded the first time they are
// used, so that a process pays their memory only then. A module exports one entry: a
// constant table of plain functions, named by a C symbol and versioned by its user.
#pragma once

#include <string>

namespace kit {

// The address of the symbol `entry` of the module file `path`, which is loaded the first
// time it is asked for and stays loaded (what it made may live until the process ends).
// Null, with the reason in `error` and the log, when the file cannot be loaded or lacks
// the symbol; a failed load is not tried again.
const void* loadableModuleEntry(const std::string& path, const char* entry, std::string* error = nullptr);

// The same for an entry that is a table whose first member is an int version: null, with
// the reason in `error`, also when the table is of another version (a module of another
// build).
const void* loadableModuleTable(const std::string& path, const char* entry, int version,
                                std::string* error = nullptr);

}  // namespace kit
