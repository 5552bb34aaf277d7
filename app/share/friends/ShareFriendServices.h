// Connects the friends library to the shares that ask for it: fills the friend hooks of
// the firm's microblog and of Sina Weibo (friend list refresh, attention status,
// following the official account, friend picker). The program calls installHooks once
// at start, before any share screen opens.
#pragma once

class ShareFriendServices {
 public:
  static void installHooks();
};
