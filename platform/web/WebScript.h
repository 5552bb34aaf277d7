// The web view's answer to script evaluation. Pages run no JavaScript here; what callers
// evaluate are short DOM queries, and those are answered by a small interpreter over the
// parsed page: variables, if/else, blocks, comparisons, && || !, string +, member and
// index access, and the objects document (title, URL, location, body,
// getElementById/Name/TagName), location (href, host, hostname, pathname, search, hash,
// protocol), window (document, location, scrollBy, scrollTo) and elements (innerText,
// textContent, innerHTML, value, checked, id, name, tagName, get/set/removeAttribute,
// getElementsByTagName; lists with length, [i] and item(i)). Anything else is not
// understood: it changes nothing and evaluates to the empty text.
#pragma once

#include <string>
#include <string_view>

namespace kit {

class HtmlDocument;

// What a script may ask of the page around the document.
class WebScriptHost {
 public:
  virtual ~WebScriptHost() = default;
  virtual std::string locationHref() const = 0;
  virtual void scrollBy(double dx, double dy) = 0;
  virtual void scrollTo(double x, double y) = 0;
};

struct WebScriptResult {
  bool understood = false;  // false: a construct outside the supported set
  std::string value;        // the completion value as text ("" for null and undefined)
  std::string problem;      // why it was not understood
};

// Runs `script` against `document` (may be null: an empty page).
WebScriptResult evaluateWebScript(std::string_view script, HtmlDocument* document,
                                  WebScriptHost& host);

}  // namespace kit
