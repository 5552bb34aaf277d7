// What the compose screens and logins of the services with friends (the firm's microblog,
// Sina Weibo) ask of the friends library: refreshing the cached friend list, the
// account's attention status, following the official account and a friend picker. The
// friends library sits above the services' clients, so the shares cannot call it
// directly; it fills each service's hooks when the program starts. Until a hook is
// filled: the list is not refreshed, the follow-us flag stays hidden and stores nothing,
// and "@" does nothing. Main thread only.
#pragma once

#include <functional>
#include <memory>

class ShareFriendPickerDelegate;

namespace kit {
class ViewController;
}

struct ShareFriendHooks {
  // Refreshes the stored friend list of the logged-in account.
  std::function<void()> refreshFriendList;
  // The account's attention status (0 never asked, 1 wants to follow, 2 following,
  // 3 declined), and storing a new one.
  std::function<int()> attentionStatus;
  std::function<void(int status)> saveAttentionStatus;
  // Sends the follow request of the official account.
  std::function<void()> follow;
  // A new friend picker reporting to `delegate`.
  std::function<std::shared_ptr<kit::ViewController>(ShareFriendPickerDelegate* delegate)> makePicker;

  // The hooks of a share service code (3 the microblog, 4 Sina Weibo); the reference
  // stays valid for the program's life.
  static ShareFriendHooks& of(int shareCode);
  // Tests: every service's hooks empty.
  static void resetForTesting();
};
