// What a reader takes for one character, and the composed form, on text that Pango and
// GLib would cut short or refuse: a NUL inside, bytes that are not UTF-8.
#include "platform/ui/UnicodeText.h"

#include <gtest/gtest.h>

using Clusters = std::vector<std::string_view>;

TEST(UnicodeTextTest, ClustersAreWhatAReaderCountsWhateverTheBytes) {
  using namespace std::literals;
  struct Case {
    std::string what, text;
    Clusters clusters;
  } cases[] = {
      {"empty", "", {}},
      {"letters and a wide character", "a夕b", {"a", "夕", "b"}},
      {"a flag pair, then a flag", "🇯🇵🇺🇸", {"🇯🇵", "🇺🇸"}},
      {"a family joined by zero-width joiners", "👨‍👩‍👧!", {"👨‍👩‍👧", "!"}},
      {"a letter with its marks", "x\u0302\u0304y", {"x\u0302\u0304", "y"}},
      {"a line end of two", "a\r\nb", {"a", "\r\n", "b"}},
      {"a NUL inside", "e\u0301\0🇯🇵"s, {"e\u0301", "\0"sv, "🇯🇵"}},
      {"not UTF-8", "a\xff\xc3", {"a", "\xff", "\xc3"}},
  };
  for (auto& c : cases) EXPECT_EQ(kit::graphemeClusters(c.text), c.clusters) << c.what;
}

TEST(UnicodeTextTest, TheComposedFormJoinsMarksThatHaveALetterOfTheirOwn) {
  using namespace std::string_literals;
  EXPECT_EQ(kit::composedText("cafe\u0301"), "café");
  EXPECT_EQ(kit::composedText("x\u0302"), "x\u0302");  // no composed letter
  EXPECT_EQ(kit::composedText("e\u0301\0e\u0301"s), "é\0é"s);
  EXPECT_EQ(kit::composedText("a\xff"), "a\uFFFD");
}
