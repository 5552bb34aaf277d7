/*
 * Holds permission statuses, scripted request answers, the location-services switch and listeners
 * in one process-wide state behind a mutex. Statuses are loaded lazily from permissions.plist in
 * the home directory on first access. They are saved whenever setStatus changes one. request
 * answers an undetermined permission later on the main queue through setStatus. setStatus collects
 * the matching listeners under the lock and calls them after releasing it.
 */
#include "platform/foundation/Permission.h"

#include <map>
#include <mutex>
#include <vector>

#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Plist.h"
#include "platform/foundation/RunLoop.h"

namespace kit {
namespace {

const char* keyOf(Permission::Kind k) {
  // Any kind other than PhotoLibrary maps to "location". These strings are the keys in the stored
  // file.
  return k == Permission::Kind::PhotoLibrary ? "photoLibrary" : "location";
}

struct PermissionState {
  std::mutex mutex;
  bool loaded = false;
  std::map<Permission::Kind, AuthorizationStatus> status;
  // What request grants per kind; a kind with no entry is granted Authorized.
  std::map<Permission::Kind, AuthorizationStatus> answer;
  bool servicesOn = true;
  uint64_t nextId = 1;
  std::map<uint64_t, std::pair<Permission::Kind, Permission::Listener>> listeners;
};
PermissionState& state() {
  static PermissionState s;
  return s;
}

std::string storePath() { return joinPath(Paths::home(), "permissions.plist"); }

void load(PermissionState& s) {
  // Called with the mutex held. loaded is set before reading, so an unreadable file is not retried
  // until reset.
  if (s.loaded) return;
  s.loaded = true;
  // A missing file leaves every status NotDetermined without logging an error.
  if (!fileExists(storePath())) return;
  auto v = Plist::readFile(storePath());
  if (!v || !v->isDictionary()) {
    KIT_LOGE("permissions: stored answers are unreadable, asking again");
    return;
  }
  for (auto k : {Permission::Kind::PhotoLibrary, Permission::Kind::Location}) {
    int64_t n = (*v)[keyOf(k)].toInt(0);
    // Numbers outside 0 through 3, the AuthorizationStatus range, are ignored. A missing key reads
    // as 0 and is stored as NotDetermined.
    if (n >= 0 && n <= 3) s.status[k] = AuthorizationStatus(n);
  }
}

void save(const PermissionState& s) {
  Value::Dictionary d;
  // Only kinds present in the map are written, and the file is rewritten whole each time.
  for (auto& [k, st] : s.status) d[keyOf(k)] = Value(int(st));
  if (!Plist::writeFile(storePath(), Value(std::move(d))))
    KIT_LOGE("permissions: cannot store the answers");
}

}  // namespace

AuthorizationStatus Permission::status(Kind kind) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  load(s);
  auto it = s.status.find(kind);
  return it == s.status.end() ? AuthorizationStatus::NotDetermined : it->second;
}

void Permission::setStatus(Kind kind, AuthorizationStatus st) {
  std::vector<Listener> toCall;
  {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    load(s);
    auto it = s.status.find(kind);
    auto old = it == s.status.end() ? AuthorizationStatus::NotDetermined : it->second;
    // An unchanged status returns before saving or notifying; an absent entry counts as
    // NotDetermined.
    if (old == st) return;
    s.status[kind] = st;
    save(s);
    for (auto& [id, entry] : s.listeners)
      if (entry.first == kind) toCall.push_back(entry.second);
  }
  // Listeners are copied and called outside the lock, so one may add or remove listeners or call
  // setStatus again without deadlocking.
  for (auto& l : toCall) l(st);
}

void Permission::request(Kind kind) {
  // status() takes the lock and loads the stored answers itself, so an answered permission returns
  // here without queuing anything.
  if (status(kind) != AuthorizationStatus::NotDetermined) return;
  AuthorizationStatus answer;
  {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    auto it = s.answer.find(kind);
    answer = it == s.answer.end() ? AuthorizationStatus::Authorized : it->second;
  }
  MainQueue::async([kind, answer] {
    // Checked again on the main queue: if a status was set in the meantime, the queued answer is
    // dropped.
    if (status(kind) == AuthorizationStatus::NotDetermined) setStatus(kind, answer);
  });
}

void Permission::setRequestAnswer(Kind kind, AuthorizationStatus answer) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.answer[kind] = answer;
}

bool Permission::locationServicesEnabled() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  return s.servicesOn;
}

void Permission::setLocationServicesEnabled(bool on) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.servicesOn = on;
}

uint64_t Permission::addListener(Kind kind, Listener listener) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  uint64_t id = s.nextId++;
  s.listeners[id] = {kind, std::move(listener)};
  return id;
}

void Permission::removeListener(uint64_t id) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.listeners.erase(id);
}

void Permission::reset() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  // Clearing loaded makes the next access re-read the file, which itself is left in place.
  s.loaded = false;
  s.status.clear();
  s.answer.clear();
  s.servicesOn = true;
  s.listeners.clear();
}

}  // namespace kit
