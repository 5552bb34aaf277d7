// The general pasteboard: the text the user copied last, anywhere on the desktop. The
// window's shell feeds it from the desktop clipboard; tests set it directly. Every
// change posts kChangedNotification on the main loop's thread with the item types the
// change added (and removed) in the user info, so that a screen can react to a copy.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace kit {

class GeneralPasteboard {
 public:
  static constexpr const char* kChangedNotification = "GeneralPasteboardChanged";
  // User-info keys: arrays of type names.
  static constexpr const char* kTypesAddedKey = "typesAdded";
  static constexpr const char* kTypesRemovedKey = "typesRemoved";
  // The one item type this board holds.
  static constexpr const char* kTextType = "public.utf8-plain-text";

  // The text on the board, nothing when it holds none.
  static std::optional<std::string> string();
  // Puts `text` on the board (nothing clears it) and posts the change: a text adds the
  // text type, a clear removes it. Call it on the main thread.
  static void setString(const std::optional<std::string>& text);
  static std::vector<std::string> types();
  // Whether a change notice added types.
  static bool typesWereAdded(const Value& userInfo);

  // Tests: an empty board, no notice.
  static void resetForTesting();
};

}  // namespace kit
