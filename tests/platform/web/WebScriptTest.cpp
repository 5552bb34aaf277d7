/*
 * Checks evaluateWebScript, which answers a fixed set of DOM, location and scroll scripts against
 * a parsed HtmlDocument and a WebScriptHost and returns the result as a string. A table of scripts
 * and expected strings covers the forms it understands. Every script outside that set reports
 * understood as false, gives an empty value and leaves the document as it was. A null document
 * makes queries find nothing. The last test drives the same scripts through a real WebView and
 * checks its record of answered and unanswered scripts.
 */
#include <gtest/gtest.h>

#include "platform/web/HtmlDocument.h"
#include "platform/web/WebScript.h"
#include "tests/platform/web/WebTestSupport.h"

using namespace kit;

namespace {

// Takes the view's place: it gives a fixed address to every location query and keeps the scroll
// position, so the test can read back what a script asked for. scrollBy adds to the current
// position and scrollTo replaces it.
struct FakeHost : WebScriptHost {
  std::string href = "https://login.example.com/oauth/authorize?x=1#done";
  Point scrolled;
  std::string locationHref() const override { return href; }
  void scrollBy(double dx, double dy) override { scrolled = {scrolled.x + dx, scrolled.y + dy}; }
  void scrollTo(double x, double y) override { scrolled = {x, y}; }
};

// The title has two spaces between its words, so the expected "Authorize app" shows them collapsed
// to one. The two inputs share the name "token" so the indexed and item() lookups can differ. The
// email input starts empty so an assignment is visible.
const char* kPage = R"(<html><head><title>Authorize  app</title></head><body>
  <div id="oauth_pin"> <p>Your PIN:</p> <code>1234567</code> </div>
  <span id="msg">Hello <b>there</b></span>
  <input name="token" value="abc"><input name="token" value="def">
  <input id="email" value="">
</body></html>)";

// The page has only the underscored id, so the fallback branch after the null check is the one
// that finds the div. The result is the div's whole inner markup.
const char* kPinByHtml =
    "var d = document.getElementById('oauth-pin'); if (d == null) d = "
    "document.getElementById('oauth_pin'); if (d) d = d.innerHTML; d;";
// Goes one step further, to the first code element inside the div, so the result is the bare
// digits.
const char* kPinByCode =
    "var d = document.getElementById('oauth-pin'); if (d == null) d = "
    "document.getElementById('oauth_pin'); if (d) { var d2 = d.getElementsByTagName('code'); if "
    "(d2.length > 0) d2[0].innerHTML; }";

}  // namespace

TEST(WebScriptTest, AnswersTheDomQueriesCallersMake) {
  auto doc = HtmlDocument::parse(kPage);
  FakeHost host;
  struct Case {
    const char* script;
    const char* expected;
  } cases[] = {
      {"document.title", "Authorize app"},
      {"location.href", "https://login.example.com/oauth/authorize?x=1#done"},
      {"window.location.hash", "#done"},
      {"document.location.hostname", "login.example.com"},
      {"document.getElementById('msg').innerText", "Hello there"},
      {"document.getElementById('msg').textContent", "Hello there"},
      {"document.getElementById(\"msg\").innerHTML", "Hello <b>there</b>"},
      {"document.getElementsByName('token')[1].value", "def"},
      {"document.getElementsByName('token').length", "2"},
      {"document.getElementsByName('token').item(0).value", "abc"},
      {"document.getElementById('nothing')", ""},
      {"document.getElementById('nothing') == null", "true"},
      {kPinByCode, "1234567"},
      {"var e = document.getElementById('email'); e.value = 'me@x.cn'; e.value", "me@x.cn"},
      {"document.getElementsByTagName('p')[0].innerText + '!'", "Your PIN:!"},
      {"document.body.setAttribute('orientation', 90); document.body.getAttribute('orientation')", "90"},
      {"document.body.removeAttribute('orientation'); document.body.getAttribute('orientation')", ""},
      {"if (document.getElementById('msg')) 'yes'; else 'no';", "yes"},
  };
  // Every case runs against the same document and host, so what one script changes is still there
  // for the next. The removeAttribute case expects an empty value after the attribute set by the
  // case before it.
  for (auto& c : cases) {
    SCOPED_TRACE(c.script);
    auto r = evaluateWebScript(c.script, doc.get(), host);
    // Streaming r.problem shows why a script was rejected.
    EXPECT_TRUE(r.understood) << r.problem;
    EXPECT_EQ(r.value, c.expected);
  }
  // The first PIN script gives the element's markup; callers trim it.
  auto markup = evaluateWebScript(kPinByHtml, doc.get(), host);
  // The markup also holds whitespace and the <p>, so only the code element is searched for.
  EXPECT_NE(markup.value.find("<code>1234567</code>"), std::string::npos);

  // FakeHost starts at the origin, so scrollBy(0,200) leaves it at (0,200).
  evaluateWebScript("window.scrollBy(0,200)", doc.get(), host);
  EXPECT_EQ(host.scrolled, (Point{0, 200}));
}

TEST(WebScriptTest, AnythingElseIsNotUnderstoodAndChangesNothing) {
  auto doc = HtmlDocument::parse(kPage);
  FakeHost host;
  // Each script is outside the understood forms: an unknown call, function and loop syntax,
  // assignment to innerHTML, an unterminated string, a property read on a missing element, bare
  // words and an unfinished expression.
  for (const char* script : {"alert('hi')", "function f() {}", "document.write('x')", "for (;;) {}",
                             "document.getElementById('msg').innerHTML = 'gone'", "'unterminated",
                             "document.getElementById('nothing').value", "a b c", "x = 1 +"}) {
    SCOPED_TRACE(script);
    auto r = evaluateWebScript(script, doc.get(), host);
    EXPECT_FALSE(r.understood);
    EXPECT_EQ(r.value, "");
  }
  // The rejected innerHTML assignment left the span's text untouched.
  EXPECT_EQ(doc->elementById("msg")->innerText(), "Hello there");
  // No page yet: queries find nothing.
  EXPECT_EQ(evaluateWebScript("document.title", nullptr, host).value, "");
}

class WebViewScriptTest : public kit_test::WebTest {};

TEST_F(WebViewScriptTest, TheViewRecordsScriptsScrollsAndShowsAssignedValues) {
  std::string tall = "<input id='name' name='n'>";
  // Eighty paragraphs make the page taller than the view, so there is room to scroll.
  for (int i = 0; i < 80; ++i) tall += "<p>line " + std::to_string(i) + "</p>";
  html("/t", tall);
  web->loadUrl(server.url("/t"));
  ASSERT_TRUE(waitForEnd());
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("location.href"), server.url("/t"));
  web->stringByEvaluatingJavaScriptFromString("window.scrollBy(0,200)");
  EXPECT_EQ(web->contentOffset().y, 200);
  web->stringByEvaluatingJavaScriptFromString("window.scrollTo(0, 1e9)");
  // A target far past the end is clamped to the content height minus the view's height.
  EXPECT_EQ(web->contentOffset().y, web->contentSize().height - web->bounds().height());
  web->stringByEvaluatingJavaScriptFromString("document.getElementById('name').value = 'Ann'");
  // An assignment made through the view reaches the element in the view's document.
  EXPECT_EQ(web->document()->elementById("name")->value(), "Ann");
  auto* field = web->viewForElement("name");
  ASSERT_NE(field, nullptr);

  web->stringByEvaluatingJavaScriptFromString("alert(1)");
  // All five scripts are recorded, including alert(1). Only alert(1) is listed as unanswered, and
  // it also logs "script not run".
  EXPECT_EQ(web->evaluatedScripts().size(), 5u);
  EXPECT_EQ(web->unansweredScripts(), std::vector<std::string>{"alert(1)"});
  EXPECT_TRUE(logContains("script not run"));
}
