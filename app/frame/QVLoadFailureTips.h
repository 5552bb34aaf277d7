// Tells the user that a page load or a refresh failed, with the square toast the program
// uses for network results. The words follow the failure: "无网络" when the machine has
// no network, "连接超时" when the host cannot be found or does not answer in time (as the
// share logins say it), and "加载失败" for anything else: a refused or dropped
// connection, an error reply, a reply that cannot be read. The toast takes no touches
// and fades by itself, so the screen stays usable for another try; a new failure
// replaces a toast still showing.
//
//   QVLoadFailureTips failure;                          // a member of the screen
//   failure.show(*view(), view()->bounds().center(), error.code);
#pragma once

#include <memory>

#include "platform/foundation/Geometry.h"

class QVSquareTips;

namespace kit {
class View;
}

class QVLoadFailureTips {
 public:
  // The failure of a request that got a reply, but not the one asked for (an error
  // status, a body that cannot be read).
  static constexpr int kNoUsableReply = 0;

  QVLoadFailureTips() = default;
  QVLoadFailureTips(const QVLoadFailureTips&) = delete;
  QVLoadFailureTips& operator=(const QVLoadFailureTips&) = delete;

  // The toast style for a failure: a kit::HttpError code, or kNoUsableReply.
  static int styleForError(int errorCode);
  // Shows the toast for `errorCode` centred at `center` in `host`.
  void show(kit::View& host, kit::Point center, int errorCode);
  // The toast while it shows, else null.
  QVSquareTips* toast() const;

 private:
  std::shared_ptr<QVSquareTips> toast_;
};
