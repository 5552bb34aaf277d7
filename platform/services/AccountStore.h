// The system's accounts (Twitter is the type the program uses) and the tweet composer's
// can-send test. Accounts are listed in <home>/accounts.plist (mode 0600: identifier,
// type and user name only); their credentials go to the keychain. Answers of requests
// and saves arrive on a serial queue of the store's own.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kit {

struct SystemAccount {
  std::string identifier;
  std::string type;
  std::string username;
  bool operator==(const SystemAccount&) const = default;
};

struct AccountCredential {
  std::string token;
  std::string secret;
};

class AccountStore {
 public:
  static constexpr const char* kTypeTwitter = "twitter";
  // The error code of a save whose account exists already.
  static constexpr int kErrorAccountAlreadyExists = 5;

  static std::vector<SystemAccount> accountsWithType(const std::string& type);
  // Access is granted for every known type; the answer comes on the store's queue.
  static void requestAccessToAccountsWithType(const std::string& type,
                                              std::function<void(bool granted)> completion);
  // Lists the account and puts the credential in the keychain; the answer (success, or
  // the error code) comes on the store's queue. An account with the same type and user
  // name fails with kErrorAccountAlreadyExists.
  static void saveAccountWithCredential(const SystemAccount& account,
                                        const AccountCredential& credential,
                                        std::function<void(bool saved, int errorCode)> completion);
  static std::optional<AccountCredential> credential(const SystemAccount& account);

  // Whether a tweet can be sent: a Twitter account is set up.
  static bool canSendTweet();

  // Test hooks: list or drop accounts directly.
  static void addAccountForTesting(const SystemAccount& account);
  static void removeAllAccountsForTesting();

  static std::string filePath();
};

}  // namespace kit
