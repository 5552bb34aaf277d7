// Shared by the tips tests: a cache file of the backend double's tips.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "app/services/QVSkillsData.h"
#include "platform/foundation/Plist.h"
#include "tests/fakes/BackendDouble.h"

namespace tips_test {

// Writes the tips cache with the double's tips of these ids, newest first.
inline void writeCache(const std::vector<int>& idsNewestFirst) {
  kit::Value::Array items;
  for (int id : idsNewestFirst) items.push_back(kit_test::BackendDouble::tip(id));
  kit::Value root = kit::Value::Dictionary{};
  root.set("latestID", kit::Value(idsNewestFirst.front()));
  root.set("oldestID", kit::Value(idsNewestFirst.back()));
  root.set("skillsArray", kit::Value(items));
  ASSERT_TRUE(kit::Plist::writeFile(QVSkillsDataCache::cachePath(), root));
}

}  // namespace tips_test
