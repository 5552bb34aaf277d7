// Whether each share service is ready, from the stored share keys alone, and whether
// the messenger and chat apps can take a message. A service with a pending logout
// counts as logged out.
#pragma once

#include <string>

class ShareLoginStatus {
 public:
  // The Info key of the app id the chat app knows the program by.
  static constexpr const char* kChatAppIdKey = "TJAppId";
  // The Info key of the app id the program registers with the messenger at launch, as
  // "Yomi" followed by it (its picture sends need it registered).
  static constexpr const char* kMessengerAppIdKey = "YomiAppId";

  static bool isYomiWeiBoLoginIn();
  static bool isSinaWeiBologinIn();
  static bool isTessalyloginIN();
  static bool isRenRenLoginIn();
  static bool isDoubanLoginIn();
  static bool isTwitterLoginIn();
  static bool isFacebookLoginIn();
  // The messenger is installed and takes shares.
  static bool checkYomi();
  // Registers the program with the chat app (every time), then whether the chat app is
  // installed and takes messages.
  static bool checkTovanu();
};
