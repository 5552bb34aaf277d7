/*
 * Tests the HTML parser, URL helpers and system opener. The parser is checked against broken
 * markup that must come out as a browser's tree, and against its depth and size limits, which must
 * fail with a message. URL resolution is checked against one base page. Form encoding is checked
 * for its escaping, and the opener is run in recording mode to see which addresses it accepts.
 */
#include <gtest/gtest.h>

#include "platform/services/SystemOpener.h"
#include "platform/web/HtmlDocument.h"
#include "platform/web/WebUrl.h"

using namespace kit;

// A new p closes the open one, and a new li closes the open li. The entity in the title is
// decoded. Block elements become line breaks in innerText.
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

  // Nesting up to the bound loses no text.
  std::string html;
  const int divs = HtmlDocument::kMaxDepth - 4;  // below the document, html and body
  for (int i = 0; i < divs; ++i) html += "<div>";
  html += "deep";
  auto nested = HtmlDocument::parse(html);
  ASSERT_NE(nested, nullptr);
  // Every div is kept at the bound; none is dropped or merged.
  EXPECT_EQ(nested->elementsByTag("div").size(), size_t(divs));
  EXPECT_EQ(nested->body()->textContent(), "deep");
  EXPECT_NE(nested->body()->innerHTML().find("<div>deep</div>"), std::string::npos);
}

// A page over the bounds fails at once with a message; it is never parsed (the parser
// needs time and memory that grow with the square of the nesting).
TEST(HtmlDocumentTest, APageTooDeepOrTooLargeFailsWithAMessage) {
  std::string deep;
  for (int i = 0; i < 20000; ++i) deep += "<div>";
  deep += "x";
  std::string slashed;  // a slash does not close an HTML element
  for (int i = 0; i < 20000; ++i) slashed += "<div/>";
  struct Case {
    std::string html;
    const char* message;
  };
  // The size case is the "<b>" prefix plus kMaxBytes of text, three bytes over the limit.
  const Case cases[] = {
      {deep, "nests elements more than 512 deep"},
      {"<b>" + std::string(HtmlDocument::kMaxBytes, 'x'), "larger than 4 MB"},
      {slashed, "nests elements more than 512 deep"},
  };
  for (const Case& c : cases) {
    std::string error;
    // On failure, parse returns nullptr and writes its reason through the error pointer.
    EXPECT_EQ(HtmlDocument::parse(c.html, &error), nullptr);
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  // Repeated tags that close themselves, markup in scripts and comments, and closed
  // elements do not count as depth.
  std::string flat = "<script>" + std::string(2000, '<') + "div></script><!--";
  for (int i = 0; i < 2000; ++i) flat += "<div>";
  flat += "--><ul>";
  // Each new li closes the open li and its p, br and img are void, and span is closed explicitly,
  // so depth stays flat.
  for (int i = 0; i < 2000; ++i) flat += "<li><p>item<br><img src=a.png><span>s</span>";
  flat += "</ul><svg>";
  // Inside svg, "/>" does close an element, unlike the HTML divs in slashed.
  for (int i = 0; i < 2000; ++i) flat += "<path d='M0 0'/>";
  flat += "</svg>";
  EXPECT_NE(HtmlDocument::parse(flat), nullptr);
}

// "../" drops the last segment and then one more: /a/b/c becomes /a/d. Going above the root stops
// at /. Spaces and non-ASCII bytes are percent-encoded, and a bare "#" reference keeps the base
// query.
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
  // value_or turns a failed resolve into readable text in the failure message.
  for (auto& c : cases) EXPECT_EQ(resolveUrl(base, c.ref).value_or("<none>"), c.expected) << c.ref;
  // A base without a scheme resolves to nothing.
  EXPECT_FALSE(resolveUrl("not absolute", "x"));
}

TEST(WebUrlTest, FormEncodingUsesPlusForSpaces) {
  // Spaces become "+", so a literal "+" must be escaped as %2B. "&" and "=" are escaped, and
  // "~*-._" pass through.
  EXPECT_EQ(formUrlEncode({{"a b", "c&d=e"}, {"z", ""}, {"k", "~*-._+"}}), "a+b=c%26d%3De&z=&k=~*-._%2B");
}

// In recording mode, openURL reports acceptance and records the address. Only the two accepted
// addresses appear in the record; none of the refused ones do.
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
