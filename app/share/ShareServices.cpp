/*
 * Keeps login makers in a process-wide map keyed by service code and guarded by a mutex. Login
 * status is answered per code from the stored login status, not from the map.
 */
#include "app/share/ShareServices.h"

#include <map>
#include <mutex>

#include "app/share/ShareLoginStatus.h"

namespace {

struct Registry {
  std::mutex mutex;
  std::map<int, ShareServices::LoginMaker> makers;
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

void ShareServices::registerLogin(int code, LoginMaker maker) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  // An empty maker erases the entry, so makeLogin returns null for that code afterwards.
  if (maker) r.makers[code] = std::move(maker);
  else r.makers.erase(code);
}

std::shared_ptr<ShareLoginBase> ShareServices::makeLogin(int code) {
  LoginMaker maker;
  {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.makers.find(code);
    if (it == r.makers.end()) return nullptr;
    // The maker is copied under the lock and called after the lock is released, so a maker may
    // itself register or look up makers without deadlocking.
    maker = it->second;
  }
  return maker();
}

bool ShareServices::isLoggedIn(int code) {
  switch (code) {
    case 3: return ShareLoginStatus::isYomiWeiBoLoginIn();
    case 4: return ShareLoginStatus::isSinaWeiBologinIn();
    case 5: return ShareLoginStatus::isTessalyloginIN();
    case 6: return ShareLoginStatus::isRenRenLoginIn();
    case 7: return ShareLoginStatus::isDoubanLoginIn();
    case 9: return ShareLoginStatus::isTwitterLoginIn();
    case 10: return ShareLoginStatus::isFacebookLoginIn();
    default: return false;
  }
}

void ShareServices::resetForTesting() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.makers.clear();
}
