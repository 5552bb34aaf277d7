// The network share services by share service code (3 the firm's microblog, 4 Sina
// Weibo, 5 the social space, 6 Renren, 7 Douban, 9 Twitter, 10 Facebook): whether each
// is logged in, and a new login object of each. A service's client registers its login
// maker when the program starts; a code without one has no login to offer yet.
#pragma once

#include <functional>
#include <memory>

class ShareLoginBase;

class ShareServices {
 public:
  using LoginMaker = std::function<std::shared_ptr<ShareLoginBase>()>;

  // Replaces the service's maker; an empty maker removes it.
  static void registerLogin(int code, LoginMaker maker);
  // A new login object of the service, null when none is registered.
  static std::shared_ptr<ShareLoginBase> makeLogin(int code);
  // The service's stored login is present (false for codes that are not network services).
  static bool isLoggedIn(int code);
  // Tests: no service registered.
  static void resetForTesting();
};
