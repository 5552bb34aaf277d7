// Another program of the user, for the tests:
//   qv_pasteboard_peer write BOARD TYPE TEXT persistent|transient|transient-crash
// ("transient-crash" ends without the exit steps, as a program that crashed does)
//   qv_pasteboard_peer send-url SOCKET URL SOURCE-APP
// Exits 0 when it did what it was asked.
#include <cstring>
#include <string>

#include <unistd.h>

#include "platform/services/Pasteboard.h"
#include "platform/services/UrlInboxSocket.h"

int main(int argc, char** argv) {
  if (argc == 6 && std::strcmp(argv[1], "write") == 0) {
    auto board = kit::Pasteboard::withName(argv[2], true);
    if (!board) return 1;
    bool persistent = std::strcmp(argv[5], "persistent") == 0;
    std::string text = argv[4];
    if (!board->setPersistent(persistent)) return 1;
    if (!board->setData(kit::Data(text.begin(), text.end()), argv[3])) return 1;
    if (std::strcmp(argv[5], "transient-crash") == 0) _exit(0);
    return 0;
  }
  if (argc == 5 && std::strcmp(argv[1], "send-url") == 0)
    return kit::UrlInboxSocket::send(argv[2], argv[3], argv[4]) ? 0 : 1;
  return 2;
}
