// What the compose screens and logins of the services with friends (the firm's microblog,
// Sina Weibo) ask of the friends library: refreshing the cached friend list, the
// account's attention status, following the official account and a friend picker. The
// friends library sits above the services' clients, so the shares cannot call it
// directly: the program's root asks it for each service's hooks and hands them to the
// service's login, which hands them to every compose screen it makes. An empty hook
// stands for no friends library: the list is not refreshed, the follow-us flag stays
// hidden and stores nothing, and "@" does nothing. Main thread only.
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
};
