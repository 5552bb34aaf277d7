// The program's folders and whole-file reads and writes. Every folder can be moved by
// an environment variable so tests and scripted runs use temporary folders:
//   QV_HOME       program home (default $XDG_DATA_HOME/qvcamera, ~/.local/share/qvcamera)
//   QV_RESOURCES  bundle resources (default: resources/ next to the executable's build)
//   QV_PHOTOS     photo library root (default $XDG_PICTURES_DIR/QVCamera, ~/Pictures/QVCamera)
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

#include "platform/foundation/Value.h"

namespace kit {

struct Paths {
  // The home holds the user's settings, statistics and secrets: only the user may enter
  // it. The first call for a home makes it (mode 0700), or closes one made open by an
  // earlier version (folders 0700, files without group and other access).
  static std::string home();
  static std::string documents();  // <home>/Documents, made (mode 0700) on first use
  static std::string resources();
  static std::string photos();
  // Path of a bundle resource, or empty when it does not exist.
  static std::string resource(const std::string& relative);
  // Re-reads the environment (tests change it between cases).
  static void reload();
};

std::optional<Data> readFile(const std::string& path);
// The same, for a regular file of at most `maxBytes` (nothing for a larger one, or for a
// pipe or device in the place of a file).
std::optional<Data> readFile(const std::string& path, size_t maxBytes);
std::optional<std::string> readTextFile(const std::string& path);
// Writes to a temporary file in the same folder, syncs it and renames it over `path`,
// so a reader sees the old file or the new one, never a torn one. `mode` applies to the
// new file: the user's own by default, 0644 for what is meant for others too (photos,
// tools' output).
bool writeFileAtomic(const std::string& path, const Data& bytes, mode_t mode = 0600);
bool writeFileAtomic(const std::string& path, const std::string& text, mode_t mode = 0600);
// Removes the temporary files that atomic writes cut short by a crash left in `folder`
// (a live writer's file is kept); returns how many went. Each store calls it for its
// folders when it starts.
int removeStaleTemporaryFiles(const std::string& folder);
bool fileExists(const std::string& path);
bool removeFile(const std::string& path);  // true when gone afterwards
bool makeDirectories(const std::string& path);
// Joins two path pieces with one slash.
std::string joinPath(const std::string& a, const std::string& b);
// True for a bare file name: not empty, no slash, not "." or "..", no NUL.
bool isBareName(const std::string& name);

}  // namespace kit
