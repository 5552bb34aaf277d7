/*
 * Gives the photo library two interchangeable storages: one on disk under a root folder, one held
 * in memory behind a mutex. On disk, each album is a direct subfolder of the root and each photo a
 * regular file in it. The index is a hidden JSON file at the root, and derived images live in a
 * hidden cache folder. Every disk path is built by folderPath, path or cachePath, which return an
 * empty string for a name that is not bare or a folder that is not real; every caller treats that
 * empty string as failure. File reads go through readRegularFile, which refuses links, non-regular
 * files and oversized files.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/ImageCodec.h"
#include "platform/media/PhotoLibraryStore.h"

namespace kit {
namespace fs = std::filesystem;

namespace {

// The leading dot makes hidden() skip it, so the index never appears in a folder or file listing.
constexpr const char* kIndexFile = ".library.json";
// The leading dot likewise keeps the cache folder out of folders(), so it never becomes an album.
constexpr const char* kCacheFolder = ".thumbnails";

// An empty name counts as hidden, so no listing ever returns one.
bool hidden(const std::string& name) { return name.empty() || name[0] == '.'; }

// Names of the entries of `dir` that are real folders (wantFolders) or regular files,
// skipping hidden entries and symbolic links, sorted.
std::vector<std::string> entries(const std::string& dir, bool wantFolders) {
  std::vector<std::string> out;
  std::error_code ec;
  // A directory that cannot be opened, or an iteration that fails, ends the loop and returns the
  // names gathered so far; for an unopenable directory that is an empty list.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (hidden(name)) continue;
    std::error_code typeError;
    // symlink_status does not follow links, so a link to a folder or file reads as a link and is
    // skipped. A type error skips only that one entry.
    auto status = it->symlink_status(typeError);
    if (typeError || fs::is_symlink(status)) continue;
    if (wantFolders ? fs::is_directory(status) : fs::is_regular_file(status))
      out.push_back(std::move(name));
  }
  // Sorting makes disk listings come out in name order, whatever order the directory holds them
  // in.
  std::sort(out.begin(), out.end());
  return out;
}

// A real folder, not a link to one (a link could lead anywhere on the disk).
bool isRealFolder(const std::string& path) {
  struct stat st;
  // lstat does not follow a final link, so a link to a folder fails S_ISDIR.
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isRegularFile(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A real folder at `path`, made when missing; false when something else is there.
bool ensureRealFolder(const std::string& path) {
  // Whether makeDirectories succeeds or not, the second isRealFolder check decides the answer, so
  // a link or file sitting at the path gives false.
  return isRealFolder(path) || (makeDirectories(path) && isRealFolder(path));
}

// The bytes of a regular file; a link, even one to a file, reads as nothing.
std::optional<Data> readRegularFile(const std::string& path) {
  // Non-blocking: a pipe put in the place of a photo must not stall the reader.
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  // O_NOFOLLOW makes the open fail on a final link, which comes back as nullopt.
  if (fd < 0) return std::nullopt;
  struct stat st;
  std::optional<Data> out;
  // A file larger than any photo (or index) this library handles is not read at all.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) <= kMaxImageFileBytes) {
    Data bytes;
    bytes.reserve(size_t(st.st_size));
    uint8_t buffer[1 << 16];
    for (;;) {
      ssize_t n = ::read(fd, buffer, sizeof buffer);
      // An interrupted read is retried. Any other error, such as EAGAIN from the non-blocking
      // open, leaves out empty.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      if (n == 0) {
        // Only a clean end of file produces a value; every other exit from the loop returns
        // nullopt.
        out = std::move(bytes);
        break;
      }
      bytes.insert(bytes.end(), buffer, buffer + n);
      if (bytes.size() > kMaxImageFileBytes) break;  // grew while being read
    }
  }
  ::close(fd);
  return out;
}

double mtimeOf(const std::string& path) {
  struct stat st;
  // -1 is the "gone" value that the callers test with < 0. Example: 12 s and 250000000 ns give
  // 12.25.
  if (::stat(path.c_str(), &st) != 0) return -1;
  return double(st.st_mtim.tv_sec) + st.st_mtim.tv_nsec * 1e-9;
}

}  // namespace

// ---------------------------------------------------------------- disk

DiskPhotoFiles::DiskPhotoFiles(std::string root) : root_(std::move(root)) {}

std::string DiskPhotoFiles::folderPath(const std::string& folder) const {
  // Every name reaching here comes from the index or a listing; a name that is not a
  // bare one, or a folder that is a link, never becomes a path.
  if (!isBareName(folder)) return {};
  // Example: folder "Trips" gives <root>/Trips, but only while that path is a real folder and not
  // a link.
  std::string p = joinPath(root_, folder);
  return isRealFolder(p) ? p : std::string();
}

std::string DiskPhotoFiles::path(const std::string& folder, const std::string& name) const {
  if (!isBareName(name)) return {};
  std::string dir = folderPath(folder);
  // An empty folder path is passed on unchanged as the empty (failed) path.
  return dir.empty() ? dir : joinPath(dir, name);
}

std::string DiskPhotoFiles::cachePath(const std::string& key, bool create) const {
  if (!isBareName(key)) return {};
  std::string dir = joinPath(root_, kCacheFolder);
  // Only writeCache passes create; reads and removals never create the cache folder.
  if (!(create ? ensureRealFolder(dir) : isRealFolder(dir))) return {};
  // Example: key "X-square" maps to <root>/.thumbnails/X-square.jpg.
  return joinPath(dir, key + ".jpg");
}

bool DiskPhotoFiles::ensureFolder(const std::string& folder) {
  if (!isBareName(folder)) return false;
  // False with a log when a file or link occupies the album's name.
  if (ensureRealFolder(joinPath(root_, folder))) return true;
  KIT_LOGE("photo library: the album folder %s is not a folder of its own", folder.c_str());
  return false;
}

std::vector<std::string> DiskPhotoFiles::folders() { return entries(root_, true); }

std::vector<std::string> DiskPhotoFiles::files(const std::string& folder) {
  std::string dir = folderPath(folder);
  if (dir.empty()) return {};
  return entries(dir, false);
}

std::optional<int64_t> DiskPhotoFiles::folderStamp(const std::string& folder) {
  std::string dir = folderPath(folder);
  struct stat st;
  if (dir.empty() || ::lstat(dir.c_str(), &st) != 0) return std::nullopt;
  // The stamp is the folder's own modification time in nanoseconds, which changes when entries are
  // added or removed. Example: 5 s and 7 ns give 5000000007.
  return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

double DiskPhotoFiles::modificationTime(const std::string& folder, const std::string& name) {
  auto p = path(folder, name);
  return p.empty() ? -1 : mtimeOf(p);
}

bool DiskPhotoFiles::exists(const std::string& folder, const std::string& name) {
  auto p = path(folder, name);
  return !p.empty() && isRegularFile(p);
}

std::optional<Data> DiskPhotoFiles::read(const std::string& folder, const std::string& name) {
  auto p = path(folder, name);
  if (p.empty()) return std::nullopt;
  return readRegularFile(p);
}

bool DiskPhotoFiles::write(const std::string& folder, const std::string& name, const Data& bytes) {
  if (!ensureFolder(folder)) return false;
  auto p = path(folder, name);
  // The folder is ensured first, so writing into a saved-photos folder that does not exist yet
  // still works. path() then validates both names.
  return !p.empty() && writeFileAtomic(p, bytes, 0644);
}

bool DiskPhotoFiles::remove(const std::string& folder, const std::string& name) {
  auto p = path(folder, name);
  return !p.empty() && removeFile(p);
}

std::optional<Data> DiskPhotoFiles::readIndex() {
  return readRegularFile(joinPath(root_, kIndexFile));
}

bool DiskPhotoFiles::writeIndex(const Data& bytes) {
  // The root is created first, so the first index write of a brand-new library succeeds.
  return makeDirectories(root_) && writeFileAtomic(joinPath(root_, kIndexFile), bytes, 0644);
}

void DiskPhotoFiles::setIndexAside() {
  std::string from = joinPath(root_, kIndexFile);
  // The index is renamed beside itself with a whole-second suffix taken from Clock::date(), so
  // loadLocked starts without it while its bytes stay on disk.
  std::string to = from + ".unreadable-" + std::to_string(int64_t(Clock::date()));
  if (std::rename(from.c_str(), to.c_str()) != 0)
    KIT_LOGE("photo library: cannot keep the unreadable index aside");
}

void DiskPhotoFiles::removeStaleTemporaries() {
  removeStaleTemporaryFiles(root_);
  // folders() skips hidden entries, so the cache folder is cleaned separately below.
  for (const auto& folder : folders()) removeStaleTemporaryFiles(joinPath(root_, folder));
  std::string cache = joinPath(root_, kCacheFolder);
  if (isRealFolder(cache)) removeStaleTemporaryFiles(cache);
}

std::optional<Data> DiskPhotoFiles::readCache(const std::string& key, double notBefore) {
  std::string p = cachePath(key, false);
  double t = p.empty() ? -1 : mtimeOf(p);
  // A missing cache file gives -1. A cache file older than notBefore (the photo's own modification
  // time) is stale and not read.
  if (t < 0 || t < notBefore) return std::nullopt;
  return readRegularFile(p);
}

void DiskPhotoFiles::writeCache(const std::string& key, const Data& bytes) {
  // A cache that cannot be written only costs time later.
  std::string p = cachePath(key, true);
  if (!p.empty()) writeFileAtomic(p, bytes, 0644);
}

void DiskPhotoFiles::removeCache(const std::string& key) {
  std::string p = cachePath(key, false);
  if (!p.empty()) removeFile(p);
}

// ---------------------------------------------------------------- memory

void MemoryPhotoFiles::putFile(const std::string& folder, const std::string& name, Data bytes,
                               double modificationTime) {
  std::lock_guard lock(mutex_);
  // Unlike write, this neither checks names nor stamps the current time; the caller chooses the
  // modification time.
  folders_[folder][name] = File{std::move(bytes), modificationTime};
}

void MemoryPhotoFiles::removeFolder(const std::string& folder) {
  std::lock_guard lock(mutex_);
  folders_.erase(folder);
}

bool MemoryPhotoFiles::ensureFolder(const std::string& folder) {
  if (!isBareName(folder)) return false;
  std::lock_guard lock(mutex_);
  // operator[] creates an empty folder entry when none exists.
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
  // -1 for a missing folder or file matches the disk storage's value for "gone".
  return f == it->second.end() ? -1 : f->second.mtime;
}

bool MemoryPhotoFiles::exists(const std::string& folder, const std::string& name) {
  // A file put with a negative modification time therefore reads as missing.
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
  // The modification time is the moment of the write.
  folders_[folder][name] = File{bytes, Clock::date()};
  return true;
}

bool MemoryPhotoFiles::remove(const std::string& folder, const std::string& name) {
  std::lock_guard lock(mutex_);
  auto it = folders_.find(folder);
  if (it != folders_.end()) it->second.erase(name);
  // Reports success even when there was nothing to remove.
  return true;
}

std::optional<Data> MemoryPhotoFiles::readIndex() {
  std::lock_guard lock(mutex_);
  // nullopt until writeIndex has been called once.
  return index_;
}

bool MemoryPhotoFiles::writeIndex(const Data& bytes) {
  std::lock_guard lock(mutex_);
  index_ = bytes;
  return true;
}

}  // namespace kit
