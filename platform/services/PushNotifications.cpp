/*
 * Stands in for a push service inside one program: a process-wide singleton records the registered
 * type mask and a registration count under one mutex, while the device token lives in a file under
 * the program home and is read or made on demand. Registration and delivery never call the
 * delegate directly; they post to the main run loop, where the delegate is found and called.
 * Payload files pass through readPayloadFile before they become launch options.
 */
#include "platform/services/PushNotifications.h"

#include <cstdio>

#include "platform/foundation/Crypto.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"

namespace kit {
namespace {

std::string tokenPath() { return joinPath(Paths::home(), "push-device-token"); }

}  // namespace

PushNotifications& PushNotifications::shared() {
  static PushNotifications push;
  return push;
}

void PushNotifications::registerForRemoteNotificationTypes(int mask) {
  {
    std::lock_guard lock(mutex_);
    // Bits outside Badge, Sound and Alert are dropped, so a mask of 0xFF records 7.
    types_ = mask & (Badge | Sound | Alert);
    registrations_++;
  }
  // The lock is released before posting because deviceToken, run by the posted task, takes the
  // same mutex; the token file is then read or written on the main loop, not in the caller.
  RunLoop::main().post([this] {
    Data token = deviceToken();
    auto& app = Application::shared();
    auto* delegate = app.delegate();
    // Without a delegate the token is still made and kept, and the registration still counts.
    if (!delegate) return;
    if (token.empty())
      delegate->didFailToRegisterForRemoteNotificationsWithError(app, "no device token could be kept");
    else
      delegate->didRegisterForRemoteNotificationsWithDeviceToken(app, token);
  });
}

int PushNotifications::enabledRemoteNotificationTypes() const {
  std::lock_guard lock(mutex_);
  return types_;
}

int PushNotifications::registrationCount() const {
  std::lock_guard lock(mutex_);
  return registrations_;
}

Data PushNotifications::deviceToken() {
  // Holding the mutex across the read and the write keeps two concurrent calls from each making
  // and writing a different token.
  std::lock_guard lock(mutex_);
  const std::string path = tokenPath();
  // A file of any length other than kTokenLength is not taken as the token and is replaced by
  // fresh random bytes.
  if (auto stored = readFile(path, kTokenLength + 1); stored && stored->size() == kTokenLength)
    return *stored;
  Data token = Crypto::randomBytes(kTokenLength);
  if (token.empty()) return {};
  makeDirectories(Paths::home());
  if (!writeFileAtomic(path, token, 0600)) {
    KIT_LOGE("push: cannot keep the device token in %s", path.c_str());
    return {};
  }
  return token;
}

std::string PushNotifications::tokenDescription(const Data& token) {
  std::string out = "<";
  char hex[3];
  for (size_t i = 0; i < token.size(); i++) {
    // A space comes before every fourth byte after the first: bytes 0a 1b 2c 3d 4e give "<0a1b2c3d
    // 4e>", and an empty token gives "<>".
    if (i > 0 && i % 4 == 0) out += ' ';
    std::snprintf(hex, sizeof hex, "%02x", token[i]);
    out += hex;
  }
  out += '>';
  return out;
}

void PushNotifications::deliverRemoteNotification(const Value& payload) {
  // The payload is captured by value, so the posted task keeps its own copy after the caller's
  // object is gone.
  RunLoop::main().post([payload] {
    auto& app = Application::shared();
    if (auto* delegate = app.delegate()) delegate->didReceiveRemoteNotification(app, payload);
  });
}

std::optional<Value> PushNotifications::readPayloadFile(const std::string& path, std::string* error) {
  auto fail = [&](const char* why) -> std::optional<Value> {
    if (error) *error = why;
    return std::nullopt;
  };
  auto bytes = readFile(path, kMaxPayloadFileBytes);
  if (!bytes) return fail("the file cannot be read (missing, not a file, or too large)");
  auto value = valueFromJson(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  if (!value) return fail("the file is not JSON");
  if (!value->isDictionary()) return fail("the payload is not a JSON object");
  return value;
}

Value PushNotifications::launchOptionsWithPayload(const Value& payload) {
  Value options = Value::Dictionary{};
  options.set(kLaunchOptionsRemoteNotificationKey, payload);
  return options;
}

Value PushNotifications::launchOptionsWithPayloadFile(const std::string& path) {
  std::string why;
  auto payload = readPayloadFile(path, &why);
  if (!payload) {
    KIT_LOGE("push payload %s: %s", path.c_str(), why.c_str());
    // A failed file still yields a dictionary, so launch goes on without a payload.
    return Value::Dictionary{};
  }
  return launchOptionsWithPayload(*payload);
}

void PushNotifications::resetForTesting() {
  std::lock_guard lock(mutex_);
  types_ = None;
  registrations_ = 0;
}

}  // namespace kit
