/*
 * Keeps the account list (identifier, type and user name) in a binary plist under the home, and
 * each account's token and secret in the keychain under the service "accounts.<type>" and the
 * account's identifier. Every list operation takes one process-wide mutex, reloads the whole file
 * and, when it changes something, rewrites it whole. A save does its work on the caller's thread
 * and only hands the result to the store's serial queue. A save that stores the keychain item but
 * cannot write the list deletes the item again, so no secret is left without a listed account.
 */
#include "platform/services/AccountStore.h"

#include <mutex>

#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Plist.h"
#include "platform/foundation/Queue.h"
#include "platform/services/Keychain.h"

namespace kit {

namespace {

std::mutex& storeMutex() {
  static std::mutex m;
  return m;
}

SerialQueue& storeQueue() {
  static SerialQueue queue("kit.accountStore");
  return queue;
}

std::string keychainService(const std::string& type) { return "accounts." + type; }

std::vector<SystemAccount> load() {
  std::vector<SystemAccount> out;
  auto v = Plist::readFile(AccountStore::filePath());
  // A missing or unparsable file, or one whose root is not an array, reads as no accounts.
  if (!v || !v->array()) return out;
  for (const auto& item : *v->array())
    out.push_back({item["identifier"].toString(), item["type"].toString(), item["username"].toString()});
  return out;
}

bool store(const std::vector<SystemAccount>& accounts) {
  Value::Array items;
  for (const auto& a : accounts)
    items.push_back(Value(Value::Dictionary{{"identifier", Value(a.identifier)},
                                            {"type", Value(a.type)},
                                            {"username", Value(a.username)}}));
  auto bytes = Plist::writeBinary(Value(items));
  return bytes && writeFileAtomic(AccountStore::filePath(), *bytes, 0600);
}

}  // namespace

std::string AccountStore::filePath() { return joinPath(Paths::home(), "accounts.plist"); }

std::vector<SystemAccount> AccountStore::accountsWithType(const std::string& type) {
  std::lock_guard lock(storeMutex());
  std::vector<SystemAccount> out;
  for (auto& a : load())
    if (a.type == type) out.push_back(a);
  return out;
}

void AccountStore::requestAccessToAccountsWithType(const std::string& type,
                                                   std::function<void(bool)> completion) {
  // Every type is granted; the type is not looked at.
  storeQueue().async([completion = std::move(completion)] {
    if (completion) completion(true);
  });
}

void AccountStore::saveAccountWithCredential(const SystemAccount& account,
                                             const AccountCredential& credential,
                                             std::function<void(bool, int)> completion) {
  // The work is done here (the keychain's cipher stays on the caller's thread); only the
  // answer goes through the store's queue.
  bool saved = false;
  int code = 0;
  {
    std::lock_guard lock(storeMutex());
    auto accounts = load();
    bool exists = false;
    // Duplicates are found by type and user name, not identifier: a second twitter/alice save
    // fails even with a different identifier.
    for (auto& a : accounts) exists = exists || (a.type == account.type && a.username == account.username);
    SystemAccount entry = account;
    // An empty identifier is derived, e.g. type "twitter" and user "alice" give "twitter:alice".
    if (entry.identifier.empty()) entry.identifier = account.type + ":" + account.username;
    if (exists) {
      code = kErrorAccountAlreadyExists;
    } else if (!Keychain::setPassword(keychainService(entry.type), entry.identifier,
                                      credential.token + "\n" + credential.secret)) {
      code = -1;
    } else {
      accounts.push_back(entry);
      saved = store(accounts);
      if (!saved) {
        // Undoes the keychain write so keychain and list stay in step.
        Keychain::deletePassword(keychainService(entry.type), entry.identifier);
        KIT_LOGE("accounts: the account list was not stored");
        code = -1;
      }
    }
  }
  // The completion runs on the queue after the mutex is released, so it may call back into the
  // store.
  storeQueue().async([saved, code, completion = std::move(completion)] {
    if (completion) completion(saved, code);
  });
}

std::optional<AccountCredential> AccountStore::credential(const SystemAccount& account) {
  auto stored = Keychain::password(keychainService(account.type), account.identifier);
  if (!stored) return std::nullopt;
  auto nl = stored->find('\n');
  // The stored value is token, newline, secret; e.g. "abc\nxyz" gives token "abc" and secret
  // "xyz". A value without a newline gives nothing.
  if (nl == std::string::npos) return std::nullopt;
  return AccountCredential{stored->substr(0, nl), stored->substr(nl + 1)};
}

bool AccountStore::canSendTweet() { return !accountsWithType(kTypeTwitter).empty(); }

void AccountStore::addAccountForTesting(const SystemAccount& account) {
  std::lock_guard lock(storeMutex());
  auto accounts = load();
  accounts.push_back(account);
  store(accounts);
}

void AccountStore::removeAllAccountsForTesting() {
  std::lock_guard lock(storeMutex());
  // Only the list file goes; keychain items stay.
  removeFile(filePath());
}

}  // namespace kit
