/*
 * Tests the keychain and account store: secrets sealed in a file under a 32-byte per-user key, old
 * ECB items migrated when read, the choice between that file and a Secret Service on the session
 * bus, and account saves answered off the main thread. Helpers spawn system programs fed through a
 * pipe, poll with a 20-second deadline, and run a private dbus-daemon with gnome-keyring-daemon.
 * Tests that change bus variables first declare an EnvironmentBack, so those variables are
 * restored last.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <thread>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Plist.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/AccountStore.h"
#include "platform/services/Keychain.h"
#include "tests/support/TestEnv.h"

extern char** environ;

using kit::AccountStore;
using kit::Keychain;

namespace {

// Keeps only the permission bits, so mode 0100600 gives 0600; -1 when stat fails, which matches no
// expected mode.
int modeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// A missing or unreadable file reads as empty, so searching it finds nothing.
std::string fileText(const std::string& path) {
  auto d = kit::readFile(path);
  return d ? std::string(d->begin(), d->end()) : std::string();
}

// Puts the named environment variables back as they were.
class EnvironmentBack {
 public:
  // Stores nullopt for an unset variable; the map keeps one entry per name.
  explicit EnvironmentBack(std::vector<std::string> names) {
    for (auto& name : names) {
      const char* v = std::getenv(name.c_str());
      saved_[name] = v ? std::optional<std::string>(v) : std::nullopt;
    }
  }
  // Overwrites with each saved value, or unsets a variable that was absent at construction.
  ~EnvironmentBack() {
    for (auto& [name, v] : saved_)
      v ? ::setenv(name.c_str(), v->c_str(), 1) : ::unsetenv(name.c_str());
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// Starts a program of the system with `input` on its standard input; -1 when it cannot.
pid_t start(std::vector<std::string> args, const std::string& input) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  // The child must not hold the write end, or its input would never reach end of file.
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  // Searches PATH for argv[0] and passes this process's environment, so bus variables set
  // beforehand reach the child.
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  // The parent then drops its read end, writes all of input and closes the write end, so the child
  // reads end of file; empty input ends at once.
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[0]);
  (void)!::write(fds[1], input.data(), input.size());
  ::close(fds[1]);
  return pid;
}

// Polls every 20 ms for at most 20 seconds; a condition that is already true returns without
// sleeping.
bool waitFor(const std::function<bool()>& condition) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// A session bus of the test's own with GNOME Keyring on it (a login keyring unlocked with
// a made-up password), in place of the desktop's; both end with the object.
class PrivateKeyring {
 public:
  // Each step waits on the previous one: the bus socket must appear before the keyring starts, and
  // ready_ turns true only once org.freedesktop.secrets has an owner; any failure returns with
  // ready_ false.
  explicit PrivateKeyring(const std::string& root) {
    const std::string bus = root + "/bus", config = root + "/bus.conf";
    kit::makeDirectories(root + "/run");
    ::chmod((root + "/run").c_str(), 0700);
    kit::writeFileAtomic(config, "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                                 "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                 "<busconfig><type>session</type><listen>unix:path=" + bus + "</listen>"
                                 "<auth>EXTERNAL</auth><policy context=\"default\">"
                                 "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                 "<allow own=\"*\"/></policy></busconfig>\n");
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + bus).c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (root + "/run").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    // --nofork keeps the daemon as the spawned child, so the destructor can signal and reap its
    // pid.
    busPid_ = start({"dbus-daemon", "--nofork", "--config-file=" + config}, "");
    if (busPid_ < 0 || !waitFor([&] { return kit::fileExists(bus); })) return;
    // The made-up password goes in on standard input for --unlock.
    keyringPid_ = start({"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"}, "made-up");
    ready_ = keyringPid_ > 0 && waitFor([] {
      // A failed popen counts as not ready yet; any reply line containing true means the name is
      // owned.
      FILE* out = ::popen("dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
                          "org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null", "r");
      if (!out) return false;
      char line[256];
      bool owned = false;
      while (std::fgets(line, sizeof line, out)) owned = owned || std::string(line).find("true") != std::string::npos;
      ::pclose(out);
      return owned;
    });
  }
  // Stops the keyring before its bus and reaps each one; a pid still -1 from a failed start is
  // skipped.
  ~PrivateKeyring() {
    for (pid_t pid : {keyringPid_, busPid_}) {
      if (pid <= 0) continue;
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  }
  bool ready() const { return ready_; }

 private:
  pid_t busPid_ = -1, keyringPid_ = -1;
  bool ready_ = false;
};

// Encrypts under the first 16 bytes of keyText and stores the cipher as base64, with the account
// always "me".
kit::Value legacyItem(const std::string& service, const std::string& secret, const std::string& keyText) {
  auto cipher = kit::Crypto::aes128EcbEncrypt(kit::Crypto::bytes(secret), kit::Crypto::bytes(keyText.substr(0, 16)));
  return kit::Value(kit::Value::Dictionary{{"service", kit::Value(service)},
                                           {"account", kit::Value("me")},
                                           {"secret", kit::Value(kit::Crypto::base64Encode(*cipher))}});
}

}  // namespace

class KeychainAccountTest : public kit_test::KitTest {};

TEST_F(KeychainAccountTest, KeychainItemsAreSealedUnderTheUsersOwnKey) {
  // The bundle's key, which anyone with the program can read, plays no part.
  kit::Bundle::setInfoValueForTesting(Keychain::kCipherKeyInfoKey, kit::Value());
  EXPECT_FALSE(Keychain::usesSecretService());
  ASSERT_TRUE(Keychain::setPassword("sina", "me", "secret-token-1"));
  ASSERT_TRUE(Keychain::setPassword("fb", "me", "other"));
  ASSERT_TRUE(Keychain::setPassword("sina", "me", "secret-token-2"));  // replaces
  EXPECT_EQ(Keychain::password("sina", "me"), "secret-token-2");
  EXPECT_EQ(Keychain::password("fb", "me"), "other");
  // Items are keyed by service and account together.
  EXPECT_EQ(Keychain::password("sina", "you"), std::nullopt);
  EXPECT_EQ(modeOf(Keychain::filePath()), 0600);
  EXPECT_EQ(modeOf(Keychain::keyPath()), 0600);
  EXPECT_EQ(kit::readFile(Keychain::keyPath())->size(), 32u);
  EXPECT_EQ(fileText(Keychain::filePath()).find("secret-token"), std::string::npos);
  EXPECT_TRUE(Keychain::deletePassword("sina", "me"));
  EXPECT_EQ(Keychain::password("sina", "me"), std::nullopt);
  EXPECT_EQ(Keychain::password("fb", "me"), "other");

  // Another user's key (or a copied file without its key) opens nothing.
  auto key = kit::readFile(Keychain::keyPath());
  // Right length, wrong key: the items cannot be opened and read as absent.
  ASSERT_TRUE(kit::writeFileAtomic(Keychain::keyPath(), kit::Data(32, 1)));
  EXPECT_EQ(Keychain::password("fb", "me"), std::nullopt);
  // Restoring the saved key bytes makes the item readable again, so the failed read lost nothing.
  ASSERT_TRUE(kit::writeFileAtomic(Keychain::keyPath(), *key));
  EXPECT_EQ(Keychain::password("fb", "me"), "other");
  // A damaged key file is kept (its items would be lost), and nothing new is stored.
  ASSERT_TRUE(kit::writeFileAtomic(Keychain::keyPath(), std::string("short")));
  // Five bytes is not a usable key, so storing fails instead of replacing the key.
  EXPECT_FALSE(Keychain::setPassword("x", "y", "z"));
  EXPECT_EQ(fileText(Keychain::keyPath()), "short");
  for (auto& line : logLines()) EXPECT_EQ(line.find("other"), std::string::npos) << line;
}

// Items of earlier versions (AES-128-ECB under the bundle's key) are read once more and
// move to the sealed form; an item that cannot be read stays as it was.
TEST_F(KeychainAccountTest, ItemsOfTheOldFormMoveToTheSealedFormWhenRead) {
  // legacyItem keeps only the first 16 characters, "0123456789abcdef", as the AES-128 key.
  const std::string keyText = "0123456789abcdefXY";
  kit::Bundle::setInfoValueForTesting(Keychain::kCipherKeyInfoKey, kit::Value(keyText));
  kit::Value::Array items{legacyItem("sina", "old-token", keyText), legacyItem("fb", "fb-token", keyText),
                          kit::Value(kit::Value::Dictionary{{"service", kit::Value("bad")},
                                                            {"account", kit::Value("me")},
                                                            {"secret", kit::Value("not base64!")}})};
  // Mode 0644 here lets the check below show that migration also tightens the file to 0600.
  ASSERT_TRUE(kit::writeFileAtomic(Keychain::filePath(), *kit::Plist::writeBinary(kit::Value(items)), 0644));

  // An item with a string "sealed" field counts as sealed; an unreadable file yields an empty map.
  auto forms = [] {
    std::map<std::string, std::string> out;
    auto stored = kit::Plist::readFile(Keychain::filePath());
    if (stored && stored->array())
      for (const auto& item : *stored->array())
        out[item["service"].toString()] = item["sealed"].isString() ? "sealed" : "old";
    return out;
  };
  using Forms = std::map<std::string, std::string>;
  EXPECT_EQ(Keychain::password("sina", "me"), "old-token");
  // "not base64!" cannot be decoded, so nothing is returned and the item stays unchanged.
  EXPECT_EQ(Keychain::password("bad", "me"), std::nullopt);
  // Only the item that was read moved; fb has not been asked for yet.
  EXPECT_EQ(forms(), (Forms{{"sina", "sealed"}, {"fb", "old"}, {"bad", "old"}}));
  EXPECT_EQ(modeOf(Keychain::filePath()), 0600);
  // Once moved, the item no longer needs the bundle's key; the others are read and moved
  // when asked for.
  kit::Bundle::setInfoValueForTesting(Keychain::kCipherKeyInfoKey, kit::Value());
  // Still readable with the bundle key cleared, since the sealed form needs only the user's key.
  EXPECT_EQ(Keychain::password("sina", "me"), "old-token");
  kit::Bundle::setInfoValueForTesting(Keychain::kCipherKeyInfoKey, kit::Value(keyText));
  EXPECT_EQ(Keychain::password("fb", "me"), "fb-token");
  EXPECT_EQ(forms(), (Forms{{"sina", "sealed"}, {"fb", "sealed"}, {"bad", "old"}}));
}

// Without a reachable Secret Service (no session bus, a bus address that leads nowhere)
// the items go to the file at once; no bus is started for them.
TEST_F(KeychainAccountTest, WithoutASecretServiceItemsGoToTheFile) {
  EnvironmentBack back({"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"});
  ::unsetenv("QV_KEYCHAIN");
  struct Case {
    const char* what;
    const char* busAddress;
  } cases[] = {{"no session bus", nullptr}, {"a bus address that leads nowhere", "unix:path=/nonexistent/bus"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ::setenv("XDG_RUNTIME_DIR", dirs().path().c_str(), 1);  // holds no bus socket
    if (c.busAddress) ::setenv("DBUS_SESSION_BUS_ADDRESS", c.busAddress, 1);
    else ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    EXPECT_FALSE(Keychain::usesSecretService());
    // The case text is also the account, which keeps the two cases' items apart in one file.
    ASSERT_TRUE(Keychain::setPassword("svc", c.what, "tok"));
    EXPECT_EQ(Keychain::password("svc", c.what), "tok");
    auto stored = kit::Plist::readFile(Keychain::filePath());
    ASSERT_TRUE(stored && stored->array());
    // The newest item is last in the array, so this confirms the write landed in the file.
    EXPECT_EQ(stored->array()->back()["account"].toString(), c.what);
  }
}

// On a desktop with a Secret Service the items live there, not in the file; an item the
// file kept from an earlier version moves there the first time it is read.
TEST_F(KeychainAccountTest, WithASecretServiceItemsLiveThere) {
  // Declared before the keyring, so the variables are restored only after both daemons stop.
  EnvironmentBack back({"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "XDG_DATA_HOME"});
  PrivateKeyring keyring(dirs().file("desktop"));
  // Stops here if either daemon is missing from PATH or the secrets name never appears within 20
  // seconds.
  ASSERT_TRUE(keyring.ready());
  ::unsetenv("QV_KEYCHAIN");
  EXPECT_TRUE(Keychain::usesSecretService());
  ASSERT_TRUE(Keychain::setPassword("sina", "me", "tok-in-keyring"));
  EXPECT_EQ(Keychain::password("sina", "me"), "tok-in-keyring");
  // No per-user key file is made while the Secret Service holds the items.
  EXPECT_FALSE(kit::fileExists(Keychain::keyPath()));
  EXPECT_EQ(fileText(Keychain::filePath()).find("sina"), std::string::npos);

  const std::string keyText = "0123456789abcdef";
  kit::Bundle::setInfoValueForTesting(Keychain::kCipherKeyInfoKey, kit::Value(keyText));
  ASSERT_TRUE(kit::writeFileAtomic(Keychain::filePath(),
                                   *kit::Plist::writeBinary(kit::Value(kit::Value::Array{legacyItem("fb", "fb-token", keyText)}))));
  EXPECT_EQ(Keychain::password("fb", "me"), "fb-token");
  // Reading moved the item out of the file, so its service name is gone from it.
  EXPECT_EQ(fileText(Keychain::filePath()).find("fb"), std::string::npos);
  kit::Bundle::setInfoValueForTesting(Keychain::kCipherKeyInfoKey, kit::Value());
  // Readable with the bundle key cleared, so the keyring now serves it.
  EXPECT_EQ(Keychain::password("fb", "me"), "fb-token");

  EXPECT_TRUE(Keychain::deletePassword("sina", "me"));
  EXPECT_EQ(Keychain::password("sina", "me"), std::nullopt);
  EXPECT_EQ(Keychain::password("fb", "me"), "fb-token");
}

TEST_F(KeychainAccountTest, SavingAnAccountAnswersOnTheStoresQueue) {
  EXPECT_FALSE(AccountStore::canSendTweet());
  // A code of -100 and onMain true are values no real answer gives, so the callback must overwrite
  // them.
  struct Answer {
    bool saved = false;
    int code = -100;
    bool onMain = true;
  };
  // runUntil spins the main run loop until the callback sets done, which keeps the captured locals
  // alive; answer is written before the atomic store of done, so the load makes it visible.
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
  // The answer arrived on a thread other than the main run loop's.
  EXPECT_FALSE(first.onMain);
  Answer second = save(account);
  EXPECT_FALSE(second.saved);
  // Saving the same account again is refused, and the list below still has one entry.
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
