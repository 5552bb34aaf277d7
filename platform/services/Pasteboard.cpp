#include "platform/services/Pasteboard.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include "platform/foundation/Crypto.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Plist.h"
#include "platform/foundation/Url.h"

namespace kit {

namespace {

constexpr const char* kFilePrefix = "pb-";
constexpr const char* kLockName = ".lock";
// Escaped names longer than this are replaced by their digest (file names stop at 255).
constexpr size_t kMaxEscapedName = 180;

std::string envOr(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : std::string();
}

// Start time of a process in clock ticks since boot (field 22 of /proc/<pid>/stat), so a
// recycled process id is not taken for the board's maker; 0 when unknown.
int64_t processStartTime(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 1));
  std::string field;
  for (int i = 0; i < 20 && fields >> field; ++i) {
  }
  return std::strtoll(field.c_str(), nullptr, 10);
}

bool processAlive(int64_t pid, int64_t startTime) {
  if (pid <= 0 || pid > INT32_MAX) return false;
  if (::kill(pid_t(pid), 0) != 0 && errno != EPERM) return false;
  if (startTime == 0) return true;
  int64_t now = processStartTime(pid_t(pid));
  return now == 0 || now == startTime;
}

// What a board file holds.
struct BoardState {
  bool exists = false;
  bool persistent = false;
  int64_t owner = 0;
  int64_t ownerStart = 0;
  std::map<std::string, Data> items;

  static BoardState fresh() {
    BoardState s;
    s.exists = true;
    s.owner = ::getpid();
    s.ownerStart = processStartTime(::getpid());
    return s;
  }
};

// The bytes of a board file, read through one descriptor so that a file swapped in after
// the checks is never read: nothing for a file that is not a regular one (opening does
// not wait on a pipe) or that holds more than the bound.
std::optional<Data> readBoundedFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<Data> out;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      size_t(st.st_size) <= Pasteboard::kMaxBoardBytes) {
    Data bytes(size_t(st.st_size) + 1);  // one byte more shows a file that grew meanwhile
    size_t got = 0;
    for (;;) {
      ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += size_t(n);
      if (got == bytes.size()) break;
    }
    if (got <= size_t(st.st_size)) {
      bytes.resize(got);
      out = std::move(bytes);
    }
  }
  ::close(fd);
  return out;
}

bool ensureRoot(const std::string& root, bool create);

BoardState readBoard(const std::string& path, bool quiet = false) {
  BoardState state;
  // Boards are read only from a root of the user's own (see ensureRoot).
  size_t slash = path.rfind('/');
  if (slash == std::string::npos || !ensureRoot(path.substr(0, slash), false)) return state;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return state;
  state.exists = true;
  state.persistent = true;  // a board we cannot read is kept, not taken for a dead one's
  if (!S_ISREG(st.st_mode) || size_t(st.st_size) > Pasteboard::kMaxBoardBytes) {
    if (!quiet) KIT_LOGE("pasteboard file unusable: %s", path.c_str());
    return state;
  }
  auto bytes = readBoundedFile(path);
  if (!bytes) return state;  // removed, replaced by something unusable or unreadable
  auto plist = Plist::read(*bytes);
  if (!plist || !plist->isDictionary()) {
    if (!quiet) KIT_LOGE("pasteboard file unreadable: %s", path.c_str());
    return state;
  }
  const Value& root = *plist;
  state.persistent = root["persistent"].isBool() && root["persistent"].toBool();
  state.owner = root["owner"].isInt() ? root["owner"].toInt() : 0;
  state.ownerStart = root["ownerStart"].isInt() ? root["ownerStart"].toInt() : 0;
  if (auto items = root["items"].dictionary()) {
    for (auto& [type, value] : *items)
      if (auto data = value.data()) state.items[type] = *data;
  }
  if (!state.persistent && !processAlive(state.owner, state.ownerStart)) {
    state = BoardState{};  // its maker has ended: the board has gone with it
  }
  return state;
}

bool writeBoard(const std::string& path, const BoardState& state) {
  Value::Dictionary items;
  for (auto& [type, data] : state.items) items[type] = Value(data);
  Value::Dictionary root{{"persistent", Value(state.persistent)},
                         {"owner", Value(state.owner)},
                         {"ownerStart", Value(state.ownerStart)},
                         {"items", Value(std::move(items))}};
  auto bytes = Plist::writeBinary(Value(std::move(root)));
  if (!bytes || !writeFileAtomic(path, *bytes, 0600)) {
    KIT_LOGE("pasteboard not written: %s", path.c_str());
    return false;
  }
  return true;
}

// The root must be a folder of this user's own that no one else can enter: another
// user's folder (or a link to one) could read or plant boards. A folder of ours that is
// open to others is closed to them.
bool ensureRoot(const std::string& root, bool create = true) {
  if (root.empty()) return false;
  struct stat st {};
  if (::lstat(root.c_str(), &st) != 0) {
    if (!create) return false;
    if (!makeDirectories(root)) {
      KIT_LOGE("pasteboard folder not made: %s", root.c_str());
      return false;
    }
  }
  int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_uid != ::getuid()) {
    KIT_LOGE("pasteboard folder refused (not a folder of this user's own): %s", root.c_str());
    if (fd >= 0) ::close(fd);
    return false;
  }
  bool ok = (st.st_mode & 0077) == 0 || ::fchmod(fd, 0700) == 0;
  ::close(fd);
  if (!ok) {
    KIT_LOGE("pasteboard folder refused (open to other users): %s", root.c_str());
    return false;
  }
  // Board writes cut short by a crash of an earlier run leave temporary files behind.
  static std::mutex mutex;
  static std::set<std::string> cleaned;
  std::lock_guard lock(mutex);
  if (cleaned.insert(root).second) removeStaleTemporaryFiles(root);
  return true;
}

// The advisory lock every writer holds on the root folder. flock locks belong to the
// open file, so two threads of one process exclude each other as two processes do.
class RootLock {
 public:
  explicit RootLock(const std::string& root) {
    fd_ = ::open(joinPath(root, kLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        ::close(fd_);
        fd_ = -1;
        return;
      }
    }
  }
  ~RootLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Boards this process made non-persistent, removed when it exits normally (a board of a
// process that crashed is recognised as gone by its owner field). Never destroyed: the
// exit handler may run after other statics have gone.
class OwnedBoards {
 public:
  static OwnedBoards& shared() {
    static OwnedBoards* boards = [] {
      auto* b = new OwnedBoards;
      // Also when a quit that left work running ends the process without its atexit handlers.
      std::atexit([] { OwnedBoards::shared().removeAll(); });
      std::at_quick_exit([] { OwnedBoards::shared().removeAll(); });
      return b;
    }();
    return *boards;
  }
  void add(const std::string& root, const std::string& path) {
    std::lock_guard lock(mutex_);
    paths_.insert({root, path});
  }

 private:
  void removeAll() {
    std::lock_guard guard(mutex_);
    for (auto& [root, path] : paths_) {
      RootLock lock(root);
      if (!lock.held()) continue;
      BoardState state = readBoard(path, true);
      if (state.exists && !state.persistent && state.owner == ::getpid()) ::unlink(path.c_str());
    }
    paths_.clear();
  }

  std::mutex mutex_;
  std::set<std::pair<std::string, std::string>> paths_;
};

// Runs `edit` on the board's state under the lock and writes the result. A missing
// board starts as a fresh one owned by this process.
bool editBoard(const std::string& name, const std::function<void(BoardState&)>& edit) {
  std::string root = Pasteboard::rootFolder();
  std::string path = Pasteboard::filePathForName(name);
  if (path.empty() || !ensureRoot(root)) return false;
  RootLock lock(root);
  if (!lock.held()) {
    KIT_LOGE("pasteboard lock not taken in %s", root.c_str());
    return false;
  }
  BoardState state = readBoard(path);
  if (!state.exists) state = BoardState::fresh();
  edit(state);
  if (!state.persistent && state.owner == ::getpid()) OwnedBoards::shared().add(root, path);
  return writeBoard(path, state);
}

}  // namespace

std::string Pasteboard::rootFolder() {
  if (auto v = envOr("QV_PASTEBOARDS"); !v.empty()) return v;
  if (auto v = envOr("XDG_RUNTIME_DIR"); !v.empty()) return joinPath(v, "qvcamera-pasteboards");
  std::string data = envOr("XDG_DATA_HOME");
  if (data.empty()) {
    std::string home = envOr("HOME");
    if (home.empty()) return {};
    data = joinPath(home, ".local/share");
  }
  return joinPath(data, "qvcamera-pasteboards");
}

std::string Pasteboard::filePathForName(const std::string& name) {
  if (name.empty()) return {};
  // Only letters, digits and "-._~" survive escaping, and the prefix keeps "." and ".."
  // out, so the result is always a bare name inside the root.
  std::string escaped = percentEncode(name);
  std::string file = escaped.size() <= kMaxEscapedName
                         ? kFilePrefix + escaped
                         : std::string(kFilePrefix) + "sha1-" + Crypto::sha1Hex(name);
  return joinPath(rootFolder(), file);
}

std::shared_ptr<Pasteboard> Pasteboard::withName(const std::string& name, bool create) {
  std::string path = filePathForName(name);
  if (path.empty()) return nullptr;
  if (readBoard(path).exists) return std::make_shared<Pasteboard>(name);
  if (!create) return nullptr;
  // Made under the lock, so a board that another program made meanwhile is kept.
  if (!editBoard(name, [](BoardState&) {})) return nullptr;
  return std::make_shared<Pasteboard>(name);
}

bool Pasteboard::removeWithName(const std::string& name) {
  std::string path = filePathForName(name);
  if (path.empty()) return false;
  std::string root = rootFolder();
  if (!fileExists(root)) return true;
  RootLock lock(root);
  return lock.held() && removeFile(path);
}

bool Pasteboard::exists() const { return readBoard(filePathForName(name_)).exists; }

bool Pasteboard::isPersistent() const {
  BoardState state = readBoard(filePathForName(name_));
  return state.exists && state.persistent;
}

bool Pasteboard::setPersistent(bool persistent) {
  return editBoard(name_, [&](BoardState& s) {
    s.persistent = persistent;
    if (!persistent) {
      s.owner = ::getpid();
      s.ownerStart = processStartTime(::getpid());
    }
  });
}

std::optional<Data> Pasteboard::dataForType(const std::string& type) const {
  BoardState state = readBoard(filePathForName(name_));
  auto it = state.items.find(type);
  if (it == state.items.end()) return std::nullopt;
  return it->second;
}

bool Pasteboard::setData(const std::optional<Data>& data, const std::string& type) {
  return updateData(type, [&](const std::optional<Data>&) { return data; });
}

bool Pasteboard::updateData(const std::string& type, const Change& change) {
  return editBoard(name_, [&](BoardState& s) {
    auto it = s.items.find(type);
    std::optional<Data> current;
    if (it != s.items.end()) current = it->second;
    std::optional<Data> next = change(current);
    if (next) s.items[type] = std::move(*next);
    else s.items.erase(type);
  });
}

std::vector<std::string> Pasteboard::types() const {
  std::vector<std::string> out;
  for (auto& [type, data] : readBoard(filePathForName(name_)).items) out.push_back(type);
  return out;
}

}  // namespace kit
