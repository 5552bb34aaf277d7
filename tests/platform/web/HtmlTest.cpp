#include <gtest/gtest.h>

#include "platform/services/SystemOpener.h"
#include "platform/web/HtmlDocument.h"
#include "platform/web/WebUrl.h"

using namespace kit;

TEST(HtmlDocumentTest, BrokenMarkupGivesTheTreeABrowserWouldBuild) {
  auto doc = HtmlDocument::parse("<title>T &amp; U</title><p>one<p>two <b>bold<i>both</b> tail"
                                 "<ul><li>a<li>b</ul><script>var x = '<p>';</script><br>end &lt;");
  ASSERT_NE(doc->body(), nullptr);
  EXPECT_EQ(doc->title(), "T & U");
  EXPECT_EQ(doc->elementsByTag("p").size(), 2u);
  EXPECT_EQ(doc->elementsByTag("li").size(), 2u);
  EXPECT_EQ(doc->body()->innerText(), "one\ntwo boldboth tail\na\nb\nend <");
  // Text comes back escaped, script text as it is.
  EXPECT_NE(doc->body()->innerHTML().find("end &lt;"), std::string::npos);
  EXPECT_NE(doc->body()->innerHTML().find("var x = '<p>';"), std::string::npos);

  // Deep nesting neither overflows the stack nor loses text.
  std::string html;
  for (int i = 0; i < 3000; ++i) html += "<div>";
  html += "deep";
  auto nested = HtmlDocument::parse(html);
  EXPECT_EQ(nested->elementsByTag("div").size(), 3000u);
  EXPECT_EQ(nested->body()->textContent(), "deep");
}

TEST(WebUrlTest, ResolvesReferencesAgainstThePage) {
  const std::string base = "http://h.example:8080/a/b/c?q=1#f";
  struct Case {
    const char* ref;
    const char* expected;
  } cases[] = {
      {"d", "http://h.example:8080/a/b/d"},
      {"../d?x=y", "http://h.example:8080/a/d?x=y"},
      {"/top", "http://h.example:8080/top"},
      {"?z=2", "http://h.example:8080/a/b/c?z=2"},
      {"#frag", "http://h.example:8080/a/b/c?q=1#frag"},
      {"//other.example/p", "http://other.example/p"},
      {"https://s.example", "https://s.example/"},
      {"  ./x y\n", "http://h.example:8080/a/b/x%20y"},
      {"../../../../up", "http://h.example:8080/up"},
      {"路径", "http://h.example:8080/a/b/%E8%B7%AF%E5%BE%84"},
      {"mailto:a@b.c", "mailto:a@b.c"},
  };
  for (auto& c : cases) EXPECT_EQ(resolveUrl(base, c.ref).value_or("<none>"), c.expected) << c.ref;
  EXPECT_FALSE(resolveUrl("not absolute", "x"));
}

TEST(WebUrlTest, FormEncodingUsesPlusForSpaces) {
  EXPECT_EQ(formUrlEncode({{"a b", "c&d=e"}, {"z", ""}, {"k", "~*-._+"}}), "a+b=c%26d%3De&z=&k=~*-._%2B");
}

TEST(SystemOpenerTest, HandsOverOnlyWebAndMailAddresses) {
  SystemOpener::setRecordingForTesting(true);
  SystemOpener::clearRecordedURLs();
  EXPECT_TRUE(SystemOpener::openURL("https://apps.example.com/app/id1"));
  EXPECT_TRUE(SystemOpener::openURL("mailto:team@example.com"));
  for (const char* refused : {"file:///etc/passwd", "--help", "javascript:alert(1)", "http://", "myapp://x", ""})
    EXPECT_FALSE(SystemOpener::openURL(refused)) << refused;
  EXPECT_EQ(SystemOpener::recordedURLs(),
            (std::vector<std::string>{"https://apps.example.com/app/id1", "mailto:team@example.com"}));
  SystemOpener::setRecordingForTesting(false);
}
