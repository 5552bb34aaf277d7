// The friends library's side of the shares that ask for it: the friend hooks of the
// firm's microblog and of Sina Weibo (friend list refresh, attention status, following
// the official account, friend picker), which the program's root hands to each
// service's login when it registers the services.
#pragma once

#include "app/share/ShareFriendHooks.h"

class ShareFriendServices {
 public:
  static ShareFriendHooks microblogHooks();
  static ShareFriendHooks sinaHooks();
};
