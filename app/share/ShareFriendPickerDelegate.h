// What a friend picker hands back to the compose screen that opened it.
#pragma once

#include <string>

class ShareFriendPickerBase;

class ShareFriendPickerDelegate {
 public:
  virtual ~ShareFriendPickerDelegate() = default;
  // Sent once when the user confirms: the mentions to insert (each ends with a blank;
  // empty when nobody was ticked) and the picker that made them.
  virtual void shareFriendNameDidPicker(const std::string& mentions, ShareFriendPickerBase* picker) = 0;
};
