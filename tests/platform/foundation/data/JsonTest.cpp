/*
 * Checks that valueFromJson builds the shared Value tree from JSON text and keeps each kind apart:
 * the quoted "3" stays a string and 1.5 stays a real. It also checks that anything other than one
 * complete document gives nothing, including a trailing comma, trailing text and 1000 levels of
 * nesting.
 */
#include "platform/foundation/Json.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(JsonTest, MapsEveryKindIntoTheValueTree) {
  auto v = kit::valueFromJson(
      R"({"aps":{"badge":3,"alert":{"body":"标题"}},"seed":"3","r":1.5,"on":true,"n":null,"a":[1,"x"]})");
  ASSERT_TRUE(v);
  EXPECT_TRUE((*v)["aps"]["badge"].isInt());
  EXPECT_EQ((*v)["aps"]["badge"].toInt(), 3);
  EXPECT_EQ((*v)["aps"]["alert"]["body"].toString(), "标题");
  EXPECT_TRUE((*v)["seed"].isString());
  EXPECT_TRUE((*v)["r"].isReal());
  EXPECT_TRUE((*v)["on"].isBool());
  EXPECT_TRUE((*v)["n"].isNull());
  ASSERT_TRUE((*v)["a"].isArray());
  EXPECT_EQ((*v)["a"].size(), 2u);
  // 18446744073709551615 is 2^64 − 1, which does not fit the integer kind, so it is read as a Real
  // rather than refused.
  EXPECT_EQ(kit::valueFromJson("18446744073709551615")->kind(), kit::Value::Kind::Real);
}

TEST(JsonTest, RefusesWhatIsNotOneWholeDocument) {
  for (const std::string& bad : std::vector<std::string>{"", "{", "{\"a\":1} trailing", "[1,]", "nul", "{'a':1}",
                          std::string(1000, '[') + std::string(1000, ']')}) {
    EXPECT_FALSE(kit::valueFromJson(bad)) << bad.substr(0, 20);
  }
}

}  // namespace
