/*
 * Stores, reads and removes password items in the desktop Secret Service through libsecret's
 * synchronous calls, each item keyed by a service and an account attribute under one static
 * schema. Every call first asks available(), which takes the session bus address from the
 * environment, probes it over a private D-Bus connection for a current or activatable owner of the
 * Secret Service name, and caches the answer per address. Only when that answer is true is
 * libsecret asked; its errors are logged and turned into false or a set failed flag.
 */
#include "platform/services/SecretService.h"

#include <libsecret/secret.h>
#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/foundation/Log.h"

namespace kit {

namespace {

constexpr const char* kServiceName = "org.freedesktop.secrets";
constexpr int kProbeTimeoutMs = 2000;

// The attribute list ends with an entry whose name is null; the trailing zero and nulls fill the
// schema's reserved fields.
const SecretSchema* schema() {
  static const SecretSchema s = {
      SecretService::kSchema,
      SECRET_SCHEMA_NONE,
      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &s;
}

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// Where GLib would find the session bus, or empty when it could only autolaunch one
// (which would start a bus daemon for the desktop's whole session: never from here).
std::string busAddress() {
  // An explicit address wins; otherwise the per-user socket is used: XDG_RUNTIME_DIR=/tmp/rt with
  // a socket at /tmp/rt/bus gives "unix:path=/tmp/rt/bus", while a missing or non-socket bus gives
  // empty.
  std::string address = env("DBUS_SESSION_BUS_ADDRESS");
  if (!address.empty()) return address;
  std::string runtime = env("XDG_RUNTIME_DIR");
  if (runtime.empty()) return {};
  struct stat st {};
  std::string socket = runtime + "/bus";
  return ::stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) ? "unix:path=" + socket : std::string();
}

// Reads two reply shapes: NameHasOwner answers (b), and ListActivatableNames answers (as), which
// is scanned for name. A failed call, no answer within kProbeTimeoutMs, or any other shape gives
// false; the error is cleared and the reply unreferenced.
bool callBool(GDBusConnection* bus, const char* method, GVariant* args, const char* name) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", method, args, nullptr,
                                                G_DBUS_CALL_FLAGS_NONE, kProbeTimeoutMs, nullptr, &error);
  if (!reply) {
    g_clear_error(&error);
    return false;
  }
  bool found = false;
  if (g_variant_is_of_type(reply, G_VARIANT_TYPE("(b)"))) {
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    found = owned;
  } else if (g_variant_is_of_type(reply, G_VARIANT_TYPE("(as)"))) {
    GVariantIter* names = nullptr;
    const gchar* each = nullptr;
    g_variant_get(reply, "(as)", &names);
    while (g_variant_iter_loop(names, "&s", &each))
      if (g_strcmp0(each, name) == 0) found = true;
    g_variant_iter_free(names);
  }
  g_variant_unref(reply);
  return found;
}

bool probe(const std::string& address) {
  GError* error = nullptr;
  // A new connection to exactly this address, set up as a message bus client, so closing it
  // afterwards touches no connection shared with the rest of the program.
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (!bus) {
    g_clear_error(&error);
    return false;
  }
  // A service counts when it runs now or the bus can start it on demand; the second call is made
  // only when the first answers false.
  bool found = callBool(bus, "NameHasOwner", g_variant_new("(s)", kServiceName), kServiceName) ||
               callBool(bus, "ListActivatableNames", nullptr, kServiceName);
  g_dbus_connection_close_sync(bus, nullptr, nullptr);
  g_object_unref(bus);
  return found;
}

// Takes the error over and clears it here; a null error is logged as "no answer".
void logFailure(const char* what, GError* error) {
  KIT_LOGE("secret service: %s failed: %s", what, error ? error->message : "no answer");
  g_clear_error(&error);
}

}  // namespace

bool SecretService::available() {
  // The probe runs while the mutex is held, so callers asking about one address wait for a single
  // probe instead of starting their own. The address is worked out on every call, so a changed
  // environment gets probed anew, and an empty address returns before the cache and is never
  // stored.
  static std::mutex mutex;
  static std::map<std::string, bool> probed;
  std::string address = busAddress();
  if (address.empty()) return false;
  std::lock_guard lock(mutex);
  auto it = probed.find(address);
  if (it == probed.end()) it = probed.emplace(address, probe(address)).first;
  return it->second;
}

bool SecretService::store(const std::string& service, const std::string& account, const std::string& secret) {
  if (!available()) return false;
  GError* error = nullptr;
  // The label is what keyring programs show; items are found by their attributes, not by it.
  std::string label = "QV Camera: " + service + " (" + account + ")";
  if (!secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr,
                                  &error, "service", service.c_str(), "account", account.c_str(), nullptr)) {
    logFailure("storing an item", error);
    return false;
  }
  return true;
}

std::optional<std::string> SecretService::lookup(const std::string& service, const std::string& account,
                                                 bool* failed) {
  if (failed) *failed = false;
  if (!available()) {
    if (failed) *failed = true;
    return std::nullopt;
  }
  GError* error = nullptr;
  gchar* secret = secret_password_lookup_sync(schema(), nullptr, &error, "service", service.c_str(), "account",
                                              account.c_str(), nullptr);
  // An error means the service could not answer; no error with a null secret means no matching
  // item, which leaves failed false.
  if (error) {
    if (failed) *failed = true;
    logFailure("reading an item", error);
    return std::nullopt;
  }
  if (!secret) return std::nullopt;
  // The secret is copied before libsecret's buffer is freed.
  std::string out(secret);
  secret_password_free(secret);
  return out;
}

bool SecretService::remove(const std::string& service, const std::string& account) {
  if (!available()) return false;
  GError* error = nullptr;
  // Whether anything was removed is not looked at: with no error the item is absent afterwards, so
  // a missing item also gives true.
  secret_password_clear_sync(schema(), nullptr, &error, "service", service.c_str(), "account", account.c_str(),
                             nullptr);
  if (error) {
    logFailure("removing an item", error);
    return false;
  }
  return true;
}

}  // namespace kit
