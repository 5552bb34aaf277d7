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
