/*
 * Swaps a fully built folder into place with a single kernel rename, then discards the folder it
 * replaced.
 */
#include "platform/foundation/FolderSwap.h"

#include <fcntl.h>

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace kit {

bool replaceDirectory(const std::string& from, const std::string& to) {
  std::error_code ec;
  if (!fs::is_directory(from, ec)) return false;
  // symlink_status does not follow a link at `to`; when nothing is there, a plain rename is
  // enough.
  if (!fs::exists(fs::symlink_status(to, ec))) return ::rename(from.c_str(), to.c_str()) == 0;
  if (!fs::is_directory(fs::symlink_status(to, ec))) return false;
  // Atomically exchanges the two existing folders, leaving the old one at `from`.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) != 0) return false;
  fs::remove_all(from, ec);
  return true;
}

}  // namespace kit
