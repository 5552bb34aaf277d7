// The local socket by which other programs of the user hand URLs to the running program
// (a second start of the program given a URL, on standard input or its command line,
// does too). It is a Unix stream socket in the program home, readable and writable by
// the user only.
//
// One connection carries one URL: the client writes the URL, a newline, the sending
// app's identifier (possibly empty), a newline, and closes its writing side; the program
// answers "OK\n" when the URL went to its inbox, "NO\n" otherwise.
#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <thread>

#include "platform/services/UrlInbox.h"

namespace kit {

class UrlInboxSocket {
 public:
  // Longest message a connection may carry.
  static constexpr size_t kMaxMessageBytes = 1u << 20;
  // How long one connection may take to send its message or its answer.
  static constexpr int kIoTimeoutSeconds = 2;

  // <program home>/openurl.sock
  static std::string defaultPath();

  explicit UrlInboxSocket(UrlInbox& inbox = UrlInbox::shared()) : inbox_(inbox) {}
  ~UrlInboxSocket() { stop(); }
  UrlInboxSocket(const UrlInboxSocket&) = delete;
  UrlInboxSocket& operator=(const UrlInboxSocket&) = delete;

  // Starts taking URLs at `path` on a thread of its own. False, with an error line, when
  // another program already listens there or the socket cannot be made; a socket file
  // left by a program that has ended is replaced.
  bool listen(const std::string& path = defaultPath());
  // Stops listening and removes the socket file.
  void stop();
  bool isListening() const { return listenFd_ >= 0; }

  // Client side: hands the URL to the program listening at `path`. True when it
  // answered that it took the URL; false when nobody listens or it refused.
  static bool send(const std::string& path, std::string_view url,
                   const std::string& sourceApplication);

 private:
  void serve();
  void handle(int fd);

  UrlInbox& inbox_;
  std::string path_;
  int listenFd_ = -1;
  int wakeFds_[2] = {-1, -1};
  std::thread thread_;
};

}  // namespace kit
