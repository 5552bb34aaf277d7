#include "platform/foundation/Files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <set>

namespace kit {
namespace fs = std::filesystem;

namespace {
struct PathState {
  std::mutex mutex;
  bool loaded = false;
  std::string home, resources, photos;
};
PathState& state() {
  static PathState s;
  return s;
}
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : std::string();
}
std::string userHome() {
  std::string h = env("HOME");
  return h.empty() ? std::string("/tmp") : h;
}
std::string executableDir() {
  std::error_code ec;
  auto p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : p.parent_path().string();
}
void load(PathState& s) {
  if (s.loaded) return;
  s.home = env("QV_HOME");
  if (s.home.empty()) {
    std::string data = env("XDG_DATA_HOME");
    if (data.empty()) data = userHome() + "/.local/share";
    s.home = data + "/qvcamera";
  }
  s.resources = env("QV_RESOURCES");
  if (s.resources.empty()) {
    // The build tree keeps resources/ at its top; the program sits in app/ below it.
    std::string dir = executableDir();
    for (auto candidate : {dir + "/resources", dir + "/../resources", dir + "/../../resources",
                           dir + "/../share/qvcamera/resources"}) {
      if (fs::is_directory(candidate)) {
        s.resources = fs::weakly_canonical(candidate).string();
        break;
      }
    }
    if (s.resources.empty()) s.resources = dir + "/resources";
  }
  s.photos = env("QV_PHOTOS");
  if (s.photos.empty()) {
    std::string pictures = env("XDG_PICTURES_DIR");
    if (pictures.empty()) pictures = userHome() + "/Pictures";
    s.photos = pictures + "/QVCamera";
  }
  s.loaded = true;
}
// Makes `path` (its parents as usual, itself 0700), or takes group and other access from
// it and everything below it when it has any. Links are neither followed nor changed.
void makePrivateFolder(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    fs::path p(path);
    std::error_code ec;
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
    ::mkdir(path.c_str(), 0700);
    return;
  }
  if (!S_ISDIR(st.st_mode) || (st.st_mode & 077) == 0) return;
  ::chmod(path.c_str(), st.st_mode & 0700);
  std::error_code ec;
  for (fs::recursive_directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
    if (::lstat(it->path().c_str(), &st) != 0 || S_ISLNK(st.st_mode) || (st.st_mode & 077) == 0) continue;
    ::chmod(it->path().c_str(), st.st_mode & 0700);
  }
}

// Runs makePrivateFolder once per folder and process (again should the folder go).
void makePrivateFolderOnce(const std::string& path) {
  static std::mutex mutex;
  static std::set<std::string> done;
  std::lock_guard lock(mutex);
  std::error_code ec;
  if (done.insert(path).second || !fs::is_directory(path, ec)) makePrivateFolder(path);
}

}  // namespace

std::string Paths::home() {
  auto& s = state();
  std::string home;
  {
    std::lock_guard lock(s.mutex);
    load(s);
    home = s.home;
  }
  makePrivateFolderOnce(home);
  return home;
}

std::string Paths::documents() {
  std::string d = home() + "/Documents";
  makePrivateFolderOnce(d);
  // Writes cut short by a crash of an earlier run leave their temporary files here.
  static std::mutex mutex;
  static std::set<std::string> cleaned;
  bool first;
  {
    std::lock_guard lock(mutex);
    first = cleaned.insert(d).second;
  }
  if (first) removeStaleTemporaryFiles(d);
  return d;
}

std::string Paths::resources() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  load(s);
  return s.resources;
}

std::string Paths::photos() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  load(s);
  return s.photos;
}

std::string Paths::resource(const std::string& relative) {
  if (relative.empty() || relative.find("..") != std::string::npos || relative[0] == '/')
    return {};
  std::string p = joinPath(resources(), relative);
  return fileExists(p) ? p : std::string();
}

void Paths::reload() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.loaded = false;
}

std::optional<Data> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  Data bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::optional<Data> readFile(const std::string& path, size_t maxBytes) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<Data> out;
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) <= maxBytes) {
    Data bytes(size_t(st.st_size));
    size_t done = 0;
    for (;;) {
      if (done == bytes.size()) bytes.resize(done + 1);  // the file may have grown
      ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      if (n == 0) {
        bytes.resize(done);
        out = std::move(bytes);
        break;
      }
      done += size_t(n);
      if (done > maxBytes) break;
    }
  }
  ::close(fd);
  return out;
}

std::optional<std::string> readTextFile(const std::string& path) {
  auto d = readFile(path);
  if (!d) return std::nullopt;
  return std::string(d->begin(), d->end());
}

namespace {

constexpr const char* kTemporaryMark = ".tmp";

// Opens a new temporary file beside `path`, locked for as long as it stays open: the
// lock tells a live writer's file from one left by a crash (see removeStaleTemporaryFiles).
int openLockedTemporary(const std::string& path, mode_t mode, std::string* tmp) {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  for (int attempt = 0; attempt < 4; ++attempt) {
    *tmp = path + kTemporaryMark + std::to_string(rng() % 1000000000);
    int fd = ::open(tmp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    struct stat st;
    // A cleaner may have taken the file between its creation and the lock.
    if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0) return fd;
    ::close(fd);
  }
  return -1;
}

// "<name>.tmp<digits>", the temporary names writeFileAtomic makes.
bool isTemporaryName(const std::string& name) {
  size_t mark = name.rfind(kTemporaryMark);
  if (mark == std::string::npos || mark == 0) return false;
  size_t digits = mark + std::char_traits<char>::length(kTemporaryMark);
  if (digits == name.size()) return false;
  for (size_t i = digits; i < name.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

}  // namespace

bool writeFileAtomic(const std::string& path, const Data& bytes, mode_t mode) {
  fs::path target(path);
  std::error_code ec;
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  std::string tmp;
  int fd = openLockedTemporary(path, mode, &tmp);
  if (fd < 0) return false;
  ::fchmod(fd, mode);  // the umask must not widen or narrow what the caller asked for
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      ::unlink(tmp.c_str());
      ::close(fd);
      return false;
    }
    done += size_t(n);
  }
  if (::fsync(fd) != 0) {
    ::unlink(tmp.c_str());
    ::close(fd);
    return false;
  }
  // Renamed while still locked, so no cleaner ever sees an unlocked temporary file of a
  // live writer.
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    ::close(fd);
    return false;
  }
  return ::close(fd) == 0;
}

int removeStaleTemporaryFiles(const std::string& folder) {
  int removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (!isTemporaryName(name)) continue;
    std::string p = it->path().string();
    int fd = ::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    // Unlocked means its writer is gone: a live writer holds the lock until the rename.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::unlink(p.c_str()) == 0)
      ++removed;
    ::close(fd);
  }
  return removed;
}

bool writeFileAtomic(const std::string& path, const std::string& text, mode_t mode) {
  return writeFileAtomic(path, Data(text.begin(), text.end()), mode);
}

bool fileExists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

bool removeFile(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
  return !fs::exists(path, ec);
}

bool makeDirectories(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  return fs::is_directory(path, ec);
}

std::string joinPath(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  if (a.back() == '/') return b.front() == '/' ? a + b.substr(1) : a + b;
  return b.front() == '/' ? a + b : a + "/" + b;
}

bool isBareName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace kit
