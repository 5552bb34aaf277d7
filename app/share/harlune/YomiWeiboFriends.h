// The microblog's friend hooks (ShareFriendHooks of share code 3) by name: the friend
// list refresh, the attention status, following the official account and the friend
// picker, filled by the friends library when the program starts. Until a hook is
// filled: the friend list is not refreshed, the follow flag stays hidden and stores
// nothing, and "@" does nothing.
#pragma once

#include <functional>
#include <memory>

class ShareFriendPickerDelegate;

namespace kit {
class ViewController;
}

struct YomiWeiboFriends {
  // Refreshes the stored friend list of the logged-in account.
  static std::function<void()>& refreshFriendList();
  // The account's attention status (0 never asked, 1 wants to follow, 2 following,
  // 3 declined).
  static std::function<int()>& attentionStatus();
  static std::function<void(int status)>& saveAttentionStatus();
  // Sends the follow request of the official account.
  static std::function<void()>& follow();
  // A new friend picker reporting to `delegate`.
  static std::function<std::shared_ptr<kit::ViewController>(ShareFriendPickerDelegate* delegate)>& makePicker();

  // Tests: every hook empty.
  static void resetForTesting();
};
