#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/PhotoLibraryStore.h"

namespace kit {
namespace fs = std::filesystem;

namespace {

constexpr const char* kIndexFile = ".library.json";
constexpr const char* kCacheFolder = ".thumbnails";

bool hidden(const std::string& name) { return name.empty() || name[0] == '.'; }

// Names of the entries of `dir` that are real folders (wantFolders) or regular files,
// skipping hidden entries and symbolic links, sorted.
std::vector<std::string> entries(const std::string& dir, bool wantFolders) {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (hidden(name)) continue;
    std::error_code typeError;
    auto status = it->symlink_status(typeError);
    if (typeError || fs::is_symlink(status)) continue;
    if (wantFolders ? fs::is_directory(status) : fs::is_regular_file(status))
      out.push_back(std::move(name));
  }
  std::sort(out.begin(), out.end());
  return out;
}

double mtimeOf(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return -1;
  return double(st.st_mtim.tv_sec) + st.st_mtim.tv_nsec * 1e-9;
}

}  // namespace

// ---------------------------------------------------------------- disk

DiskPhotoFiles::DiskPhotoFiles(std::string root) : root_(std::move(root)) {}

std::string DiskPhotoFiles::path(const std::string& folder, const std::string& name) const {
  // Every name reaching here comes from the index or a listing; a name that is not a
  // bare one never becomes a path.
  if (!isBareName(folder) || !isBareName(name)) return {};
  return joinPath(joinPath(root_, folder), name);
}

bool DiskPhotoFiles::ensureFolder(const std::string& folder) {
  return isBareName(folder) && makeDirectories(joinPath(root_, folder));
}

std::vector<std::string> DiskPhotoFiles::folders() { return entries(root_, true); }

std::vector<std::string> DiskPhotoFiles::files(const std::string& folder) {
  if (!isBareName(folder)) return {};
  return entries(joinPath(root_, folder), false);
}

double DiskPhotoFiles::modificationTime(const std::string& folder, const std::string& name) {
  auto p = path(folder, name);
  return p.empty() ? -1 : mtimeOf(p);
}

bool DiskPhotoFiles::exists(const std::string& folder, const std::string& name) {
  auto p = path(folder, name);
  return !p.empty() && fileExists(p);
}

std::optional<Data> DiskPhotoFiles::read(const std::string& folder, const std::string& name) {
  auto p = path(folder, name);
  if (p.empty()) return std::nullopt;
  return readFile(p);
}

bool DiskPhotoFiles::write(const std::string& folder, const std::string& name, const Data& bytes) {
  auto p = path(folder, name);
  return !p.empty() && ensureFolder(folder) && writeFileAtomic(p, bytes);
}

bool DiskPhotoFiles::remove(const std::string& folder, const std::string& name) {
  auto p = path(folder, name);
  return !p.empty() && removeFile(p);
}

std::optional<Data> DiskPhotoFiles::readIndex() { return readFile(joinPath(root_, kIndexFile)); }

bool DiskPhotoFiles::writeIndex(const Data& bytes) {
  return makeDirectories(root_) && writeFileAtomic(joinPath(root_, kIndexFile), bytes);
}

void DiskPhotoFiles::setIndexAside() {
  std::string from = joinPath(root_, kIndexFile);
  std::string to = from + ".unreadable-" + std::to_string(int64_t(Clock::date()));
  if (std::rename(from.c_str(), to.c_str()) != 0)
    KIT_LOGE("photo library: cannot keep the unreadable index aside");
}

std::optional<Data> DiskPhotoFiles::readCache(const std::string& key, double notBefore) {
  if (!isBareName(key)) return std::nullopt;
  std::string p = joinPath(joinPath(root_, kCacheFolder), key + ".jpg");
  double t = mtimeOf(p);
  if (t < 0 || t < notBefore) return std::nullopt;
  return readFile(p);
}

void DiskPhotoFiles::writeCache(const std::string& key, const Data& bytes) {
  if (!isBareName(key)) return;
  std::string dir = joinPath(root_, kCacheFolder);
  // A cache that cannot be written only costs time later.
  if (makeDirectories(dir)) writeFileAtomic(joinPath(dir, key + ".jpg"), bytes);
}

void DiskPhotoFiles::removeCache(const std::string& key) {
  if (isBareName(key)) removeFile(joinPath(joinPath(root_, kCacheFolder), key + ".jpg"));
}

// ---------------------------------------------------------------- memory

void MemoryPhotoFiles::putFile(const std::string& folder, const std::string& name, Data bytes,
                               double modificationTime) {
  std::lock_guard lock(mutex_);
  folders_[folder][name] = File{std::move(bytes), modificationTime};
}

void MemoryPhotoFiles::removeFolder(const std::string& folder) {
  std::lock_guard lock(mutex_);
  folders_.erase(folder);
}

bool MemoryPhotoFiles::ensureFolder(const std::string& folder) {
  if (!isBareName(folder)) return false;
  std::lock_guard lock(mutex_);
  folders_[folder];
  return true;
}

std::vector<std::string> MemoryPhotoFiles::folders() {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (auto& [name, files] : folders_)
    if (!hidden(name)) out.push_back(name);
  return out;
}

std::vector<std::string> MemoryPhotoFiles::files(const std::string& folder) {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  auto it = folders_.find(folder);
  if (it == folders_.end()) return out;
  for (auto& [name, file] : it->second)
    if (!hidden(name)) out.push_back(name);
  return out;
}

double MemoryPhotoFiles::modificationTime(const std::string& folder, const std::string& name) {
  std::lock_guard lock(mutex_);
  auto it = folders_.find(folder);
  if (it == folders_.end()) return -1;
  auto f = it->second.find(name);
  return f == it->second.end() ? -1 : f->second.mtime;
}

bool MemoryPhotoFiles::exists(const std::string& folder, const std::string& name) {
  return modificationTime(folder, name) >= 0;
}

std::optional<Data> MemoryPhotoFiles::read(const std::string& folder, const std::string& name) {
  std::lock_guard lock(mutex_);
  auto it = folders_.find(folder);
  if (it == folders_.end()) return std::nullopt;
  auto f = it->second.find(name);
  if (f == it->second.end()) return std::nullopt;
  return f->second.bytes;
}

bool MemoryPhotoFiles::write(const std::string& folder, const std::string& name, const Data& bytes) {
  if (!isBareName(folder) || !isBareName(name)) return false;
  std::lock_guard lock(mutex_);
  folders_[folder][name] = File{bytes, Clock::date()};
  return true;
}

bool MemoryPhotoFiles::remove(const std::string& folder, const std::string& name) {
  std::lock_guard lock(mutex_);
  auto it = folders_.find(folder);
  if (it != folders_.end()) it->second.erase(name);
  return true;
}

std::optional<Data> MemoryPhotoFiles::readIndex() {
  std::lock_guard lock(mutex_);
  return index_;
}

bool MemoryPhotoFiles::writeIndex(const Data& bytes) {
  std::lock_guard lock(mutex_);
  index_ = bytes;
  return true;
}

}  // namespace kit
