/*
 * Keeps one hooks entry per share code, made empty on first lookup; resetForTesting empties each
 * entry but keeps its code.
 */
#include "app/share/ShareFriendHooks.h"

#include <map>

namespace {

std::map<int, ShareFriendHooks>& hooks() {
  static std::map<int, ShareFriendHooks> byCode;
  return byCode;
}

}  // namespace

ShareFriendHooks& ShareFriendHooks::of(int shareCode) { return hooks()[shareCode]; }

void ShareFriendHooks::resetForTesting() {
  for (auto& [code, entry] : hooks()) entry = ShareFriendHooks();
}
