/*
 * Returns references to the friend hooks stored under the microblog's share code in the
 * ShareFriendHooks::of table, so callers can read or replace each hook in place. resetForTesting
 * replaces the whole bundle with an empty one.
 */
#include "app/share/harlune/YomiWeiboFriends.h"

#include "app/share/ShareFriendHooks.h"
#include "app/share/harlune/ShareLoginYomiWeibo.h"

namespace {

ShareFriendHooks& hooks() { return ShareFriendHooks::of(ShareLoginYomiWeibo::kShareCode); }

}  // namespace

std::function<void()>& YomiWeiboFriends::refreshFriendList() { return hooks().refreshFriendList; }
std::function<int()>& YomiWeiboFriends::attentionStatus() { return hooks().attentionStatus; }
std::function<void(int)>& YomiWeiboFriends::saveAttentionStatus() { return hooks().saveAttentionStatus; }
std::function<void()>& YomiWeiboFriends::follow() { return hooks().follow; }

std::function<std::shared_ptr<kit::ViewController>(ShareFriendPickerDelegate*)>& YomiWeiboFriends::makePicker() {
  return hooks().makePicker;
}

void YomiWeiboFriends::resetForTesting() { hooks() = ShareFriendHooks(); }
