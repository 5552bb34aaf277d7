#include "app/base/PinyinFirstLetter.h"

#include <gtest/gtest.h>

namespace {

TEST(PinyinFirstLetterTest, InitialsOfCharacters) {
  const std::pair<uint16_t, char> cases[] = {
      {0x4E00, 'y'},  // 一 (first of the table)
      {0x9FA5, 'y'},  // 龥 (last of the table)
      {u'张', 'z'}, {u'王', 'w'}, {u'李', 'l'}, {u'陈', 'c'}, {u'刘', 'l'}, {u'黄', 'h'},
      {u'阿', 'a'},  // readings starting with an accented vowel reduce to it
      {u'饿', 'e'}, {u'欧', 'o'}, {u'女', 'n'}, {u'吕', 'l'}, {u'北', 'b'}, {u'京', 'j'},
      {u'上', 's'}, {u'海', 'h'}, {u'广', 'g'}, {u'州', 'z'},
      {'A', 'A'}, {'z', 'z'}, {'0', '0'}, {'9', '9'}, {'.', '.'}, {' ', ' '},
      {0x4DFF, char(0xFF)},  // just below the table
      {0x9FA6, char(0xA6)},  // just past it: the low byte, not a letter
      {0xFF0C, char(0x0C)},  // full-width comma
      {0x3002, char(0x02)},  // ideographic full stop
  };
  for (auto [code, expected] : cases)
    EXPECT_EQ(pinyinFirstLetter(code), expected) << std::hex << code;
}

TEST(PinyinFirstLetterTest, EveryTableEntryIsAnInitialLetter) {
  for (unsigned code = 0x4E00; code <= 0x9FA5; ++code) {
    char c = pinyinFirstLetter(uint16_t(code));
    ASSERT_TRUE(c >= 'a' && c <= 'z' && c != 'i' && c != 'u' && c != 'v')
        << std::hex << code << " gave " << int(c);
  }
}

}  // namespace
