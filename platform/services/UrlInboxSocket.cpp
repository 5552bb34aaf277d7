/*
 * Lets another process hand a URL to this program's inbox over a Unix-domain socket. listen()
 * binds the path, taking over a socket file left by a program that ended, and starts a thread that
 * serves one connection at a time; stop() wakes that thread through a pipe and joins it. A client
 * writes "url\nsource\n", shuts its writing side, then reads "OK\n" or "NO\n"; send() is that
 * client.
 */
#include "platform/services/UrlInboxSocket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"

namespace kit {

namespace {

bool makeAddress(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  // The path must leave at least one zero byte in sun_path after it; an empty path is refused.
  if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.data(), path.size());
  return true;
}

void setTimeouts(int fd) {
  timeval tv{UrlInboxSocket::kIoTimeoutSeconds, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL keeps a peer that closed early from raising SIGPIPE; a send of zero bytes
    // counts as failure.
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(size_t(n));
  }
  return true;
}

// Reads until the peer closes its side; false on a time-out, an error or too much data.
bool readAll(int fd, std::string& out, size_t limit) {
  char buffer[4096];
  for (;;) {
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    // Checked before appending, so the text never exceeds the limit: send() allows 16 bytes for
    // the answer.
    if (out.size() + size_t(n) > limit) return false;
    out.append(buffer, size_t(n));
  }
}

int connectTo(const std::string& path) {
  sockaddr_un addr;
  if (!makeAddress(path, addr)) return -1;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::string UrlInboxSocket::defaultPath() { return joinPath(Paths::home(), "openurl.sock"); }

bool UrlInboxSocket::listen(const std::string& path) {
  stop();
  sockaddr_un addr;
  if (!makeAddress(path, addr)) {
    KIT_LOGE("URL socket path unusable: %s", path.c_str());
    return false;
  }
  auto slash = path.rfind('/');
  // Creates the parent directory; a slash at position 0 (a path in the root) needs none.
  if (slash != std::string::npos && slash > 0) makeDirectories(path.substr(0, slash));
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    if (errno != EADDRINUSE) {
      KIT_LOGE("URL socket not made at %s: %s", path.c_str(), std::strerror(errno));
      ::close(fd);
      return false;
    }
    // A bound address may belong to a live listener or to a stale file: a successful connect means
    // a live one, so this program gives way.
    int other = connectTo(path);
    if (other >= 0) {
      ::close(other);
      ::close(fd);
      KIT_LOGE("another program takes URLs at %s", path.c_str());
      return false;
    }
    ::unlink(path.c_str());  // left by a program that has ended
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      KIT_LOGE("URL socket not made at %s: %s", path.c_str(), std::strerror(errno));
      ::close(fd);
      return false;
    }
  }
  // Only the user may connect; no one can before listen(), so there is no window.
  if (::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 8) != 0 || ::pipe2(wakeFds_, O_CLOEXEC) != 0) {
    KIT_LOGE("URL socket not opened at %s", path.c_str());
    ::close(fd);
    ::unlink(path.c_str());
    return false;
  }
  path_ = path;
  listenFd_ = fd;
  thread_ = std::thread([this] { serve(); });
  return true;
}

void UrlInboxSocket::stop() {
  // A second stop(), or one with nothing listening, does nothing.
  if (listenFd_ < 0) return;
  char wake = 1;
  (void)!::write(wakeFds_[1], &wake, 1);
  // Joined before the descriptors are closed, so serve() never polls a closed one.
  if (thread_.joinable()) thread_.join();
  ::close(listenFd_);
  ::close(wakeFds_[0]);
  ::close(wakeFds_[1]);
  listenFd_ = -1;
  wakeFds_[0] = wakeFds_[1] = -1;
  ::unlink(path_.c_str());
}

void UrlInboxSocket::serve() {
  for (;;) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // The wake pipe is checked first, so stop() wins even when a connection also waits.
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) continue;
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Handled on this thread one by one; setTimeouts bounds each receive and send at
    // kIoTimeoutSeconds so one slow client cannot hold it waiting forever.
    handle(fd);
    ::close(fd);
  }
}

void UrlInboxSocket::handle(int fd) {
  setTimeouts(fd);
  std::string message;
  bool taken = false;
  if (readAll(fd, message, kMaxMessageBytes)) {
    auto firstEnd = message.find('\n');
    if (firstEnd != std::string::npos) {
      std::string url = message.substr(0, firstEnd);
      std::string source = message.substr(firstEnd + 1);
      if (!source.empty() && source.back() == '\n') source.pop_back();
      if (source.find('\n') == std::string::npos) taken = inbox_.deliver(url, source);
    }
  }
  if (!taken) KIT_LOGE("URL socket: a message was refused");
  writeAll(fd, taken ? "OK\n" : "NO\n");
}

bool UrlInboxSocket::send(const std::string& path, std::string_view url,
                          const std::string& sourceApplication) {
  // A newline in either part would break the message's two-line form, so such input is refused
  // before connecting.
  if (url.find('\n') != std::string_view::npos ||
      sourceApplication.find('\n') != std::string::npos)
    return false;
  int fd = connectTo(path);
  if (fd < 0) return false;
  setTimeouts(fd);
  std::string message = std::string(url) + "\n" + sourceApplication + "\n";
  std::string answer;
  // Shutting the writing side ends the message, since handle() reads until the peer closes.
  bool ok = writeAll(fd, message) && ::shutdown(fd, SHUT_WR) == 0 &&
            readAll(fd, answer, 16) && answer == "OK\n";
  ::close(fd);
  return ok;
}

}  // namespace kit
