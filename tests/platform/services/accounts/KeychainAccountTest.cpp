#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <thread>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/AccountStore.h"
#include "platform/services/Keychain.h"
#include "tests/support/TestEnv.h"

using kit::AccountStore;
using kit::Keychain;

namespace {

int modeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

std::string fileText(const std::string& path) {
  auto d = kit::readFile(path);
  return d ? std::string(d->begin(), d->end()) : std::string();
}

}  // namespace

class KeychainAccountTest : public kit_test::KitTest {};

TEST_F(KeychainAccountTest, KeychainItemsAreEncipheredAndPrivate) {
  ASSERT_TRUE(Keychain::setPassword("sina", "me", "secret-token-1"));
  ASSERT_TRUE(Keychain::setPassword("fb", "me", "other"));
  ASSERT_TRUE(Keychain::setPassword("sina", "me", "secret-token-2"));  // replaces
  EXPECT_EQ(Keychain::password("sina", "me"), "secret-token-2");
  EXPECT_EQ(Keychain::password("fb", "me"), "other");
  EXPECT_EQ(Keychain::password("sina", "you"), std::nullopt);
  EXPECT_EQ(modeOf(Keychain::filePath()), 0600);
  EXPECT_EQ(fileText(Keychain::filePath()).find("secret-token"), std::string::npos);
  EXPECT_TRUE(Keychain::deletePassword("sina", "me"));
  EXPECT_EQ(Keychain::password("sina", "me"), std::nullopt);
  EXPECT_EQ(Keychain::password("fb", "me"), "other");
  // Without a key nothing is stored in the clear.
  kit::Bundle::setInfoValueForTesting(Keychain::kCipherKeyInfoKey, kit::Value());
  EXPECT_FALSE(Keychain::setPassword("x", "y", "z"));
  kit::Bundle::reload();
  for (auto& line : logLines()) EXPECT_EQ(line.find("other"), std::string::npos) << line;
}

TEST_F(KeychainAccountTest, SavingAnAccountAnswersOnTheStoresQueue) {
  EXPECT_FALSE(AccountStore::canSendTweet());
  struct Answer {
    bool saved = false;
    int code = -100;
    bool onMain = true;
  };
  auto save = [](const kit::SystemAccount& a) {
    std::atomic<bool> done{false};
    Answer answer;
    AccountStore::saveAccountWithCredential(a, {"tok-abc", "sec-xyz"}, [&](bool saved, int code) {
      answer = {saved, code, kit::RunLoop::main().isMainThread()};
      done = true;
    });
    kit::RunLoop::main().runUntil([&] { return done.load(); });
    return answer;
  };
  kit::SystemAccount account{"", AccountStore::kTypeTwitter, "camfan"};
  Answer first = save(account);
  EXPECT_TRUE(first.saved);
  EXPECT_FALSE(first.onMain);
  Answer second = save(account);
  EXPECT_FALSE(second.saved);
  EXPECT_EQ(second.code, AccountStore::kErrorAccountAlreadyExists);

  auto listed = AccountStore::accountsWithType(AccountStore::kTypeTwitter);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].username, "camfan");
  EXPECT_TRUE(AccountStore::canSendTweet());
  auto credential = AccountStore::credential(listed[0]);
  ASSERT_TRUE(credential);
  EXPECT_EQ(credential->token, "tok-abc");
  EXPECT_EQ(credential->secret, "sec-xyz");
  // Neither file holds the credential in the clear.
  EXPECT_EQ(modeOf(AccountStore::filePath()), 0600);
  for (auto& path : {AccountStore::filePath(), Keychain::filePath()}) {
    EXPECT_EQ(fileText(path).find("tok-abc"), std::string::npos) << path;
    EXPECT_EQ(fileText(path).find("sec-xyz"), std::string::npos) << path;
  }
  AccountStore::removeAllAccountsForTesting();
  EXPECT_FALSE(AccountStore::canSendTweet());
}
