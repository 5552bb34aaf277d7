#include "app/share/harlune/YomiWeiboFriends.h"

std::function<void()>& YomiWeiboFriends::refreshFriendList() {
  static std::function<void()> hook;
  return hook;
}

std::function<int()>& YomiWeiboFriends::attentionStatus() {
  static std::function<int()> hook;
  return hook;
}

std::function<void(int)>& YomiWeiboFriends::saveAttentionStatus() {
  static std::function<void(int)> hook;
  return hook;
}

std::function<void()>& YomiWeiboFriends::follow() {
  static std::function<void()> hook;
  return hook;
}

std::function<std::shared_ptr<kit::ViewController>(ShareFriendPickerDelegate*)>& YomiWeiboFriends::makePicker() {
  static std::function<std::shared_ptr<kit::ViewController>(ShareFriendPickerDelegate*)> hook;
  return hook;
}

void YomiWeiboFriends::resetForTesting() {
  refreshFriendList() = nullptr;
  attentionStatus() = nullptr;
  saveAttentionStatus() = nullptr;
  follow() = nullptr;
  makePicker() = nullptr;
}
