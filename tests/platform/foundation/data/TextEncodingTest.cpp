#include "platform/foundation/TextEncoding.h"

#include <gtest/gtest.h>

TEST(TextEncodingTest, BytesBecomeUtf8Text) {
  struct Case {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"plain ascii", "plain ascii"},
      {"\xE7\x9B\xB8\xE6\x9C\xBA", "相机"},              // UTF-8 stays
      {"\xCF\xE0\xBB\xFA ok", "相机 ok"},                 // GB 18030 (the GBK range)
      {"\x81\x30\x81\x30", "\xC2\x80"},                   // a four-byte GB 18030 sequence
      {"\xB3\xC9\xFF", "成"},                             // a stray byte is skipped
      {"", ""},
  };
  for (auto& c : cases)
    EXPECT_EQ(kit::textFromBytes(kit::Data(c.bytes.begin(), c.bytes.end())), c.text) << c.text;
  EXPECT_TRUE(kit::isValidUtf8("\xE7\x9B\xB8"));
  EXPECT_FALSE(kit::isValidUtf8("\xE7\x9B"));        // cut short
  EXPECT_FALSE(kit::isValidUtf8("\xC0\xAF"));        // overlong
  EXPECT_FALSE(kit::isValidUtf8("\xED\xA0\x80"));    // a surrogate
}

// File names are bytes: each reads back from its text exactly, is shown with U+FFFD for
// what is not UTF-8, and a UTF-8 name is its own text (as indexes written before hold it).
TEST(TextEncodingTest, NamesThatAreNotUtf8KeepTheirBytesInTextAndShowAReplacement) {
  using namespace std::string_literals;
  struct Case {
    std::string name;
    std::string text;
    std::string shown;
  } cases[] = {
      {"IMG_0001.jpg", "IMG_0001.jpg", "IMG_0001.jpg"},
      {"相机 100%.jpg", "相机 100%.jpg", "相机 100%.jpg"},
      {"bad\xFF\xFE.jpg", "\0bad%FF%FE.jpg"s, "bad\uFFFD\uFFFD.jpg"},
      {"Alb\xE9", "\0Alb%E9"s, "Alb\uFFFD"},
      {"50% \xE9\xE7\x9B\xB8", "\0" "50%25%20%E9%E7%9B%B8"s, "50% \uFFFD相"},
      {"\xE7\x9B", "\0%E7%9B"s, "\uFFFD\uFFFD"},  // cut short
  };
  for (auto& c : cases) {
    EXPECT_EQ(kit::nameAsText(c.name), c.text) << c.shown;
    EXPECT_TRUE(kit::isValidUtf8(kit::nameAsText(c.name))) << c.shown;
    EXPECT_EQ(kit::nameFromText(c.text), c.name) << c.shown;
    EXPECT_EQ(kit::displayableUtf8(c.name), c.shown);
  }
  for (auto bad : {"\0%F"s, "\0%GG"s, "\0a%"s}) EXPECT_FALSE(kit::nameFromText(bad)) << bad.substr(1);
}
