// What a reader takes for one character, and the composed form, on text that Pango and
// GLib would cut short or refuse: a NUL inside, bytes that are not UTF-8; where an emoji
// and its sequence end.
#include "platform/ui/UnicodeText.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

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

// Where an emoji ends: with the code points that make it one, and no further.
TEST(UnicodeTextTest, AnEmojiTakesWhatMakesItOneAndNothingElse) {
  struct Case {
    std::string what, text;
    size_t at, length;
  } cases[] = {
      {"a letter", "a😀", 0, 0},
      {"after a letter", "a😀b", 1, 4},
      {"a flag, then another", "🇯🇵🇺🇸", 0, 8},
      {"a lone regional indicator", "🇯a", 0, 4},
      {"a skin tone", "👍🏽!", 0, 8},
      {"a skin tone after no emoji that takes one", "😀🏽", 0, 4},
      {"a family", "👨‍👩‍👧", 0, 18},
      {"a joiner with nothing after it", "😀‍a", 0, 4},
      {"a pictograph joined without its selector", "👨‍⚕", 0, 10},
      {"a keycap, with and without its selector", "1️⃣#⃣", 0, 7},
      {"a digit alone", "1", 0, 0},
      {"a sign that is an emoji only when asked", "©a", 0, 0},
      {"the same sign asked", "©️a", 0, 5},
      {"a tag sequence", "🏴\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007Fa", 0, 28},
      {"tags without their cancel tag", "🏴\U000E0067\U000E0062a", 0, 4},
      {"a mark, not an emoji", "\u0302", 0, 0},
      {"not UTF-8", "\xf0\x9f\x98", 0, 0},
      {"past the end", "😀", 4, 0},
  };
  for (auto& c : cases) EXPECT_EQ(kit::emojiLength(c.text, c.at), c.length) << c.what;
}

// Every emoji and emoji sequence that Unicode's test list gives as fully or minimally
// qualified, and every component, is one emoji whatever follows it.
TEST(UnicodeTextTest, EveryEmojiOfUnicodesListIsOne) {
  std::ifstream list("/usr/share/unicode/emoji/emoji-test.txt");
  ASSERT_TRUE(list) << "the unicode-data package provides the list";
  int checked = 0;
  for (std::string line; std::getline(list, line);) {
    const size_t semicolon = line.find(';');
    if (line.empty() || line[0] == '#' || semicolon == std::string::npos) continue;
    const std::string status = line.substr(semicolon + 1, line.find('#') - semicolon - 1);
    if (status.find("unqualified") != std::string::npos) continue;
    std::string emoji;
    std::istringstream codes(line.substr(0, semicolon));
    for (std::string hex; codes >> hex;) {
      char buffer[6];
      emoji.append(buffer, size_t(g_unichar_to_utf8(gunichar(std::stoul(hex, nullptr, 16)), buffer)));
    }
    EXPECT_EQ(kit::emojiLength(emoji + "a", 0), emoji.size()) << line;
    ++checked;
  }
  EXPECT_GT(checked, 4000);
}
