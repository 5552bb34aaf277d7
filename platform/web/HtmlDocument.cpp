/*
 * Builds and queries an HtmlNode tree from page markup. parse first rejects input larger than
 * kMaxBytes, or whose tag nesting exceeds kMaxDepth as estimated by nestingOf without building
 * anything. It then runs gumbo, copies gumbo's element and text nodes into HtmlNodes while
 * dropping comments, and frees gumbo's output. Serialising, text collection and searches all go
 * through walkTree, and the node destructor frees children with its own work list, so tree depth
 * never becomes recursion depth. Form state the user typed lives in typedValue_ and checked_ on
 * the node and takes precedence over the markup's attributes.
 */
#include "platform/web/HtmlDocument.h"

#include <gumbo.h>

#include <algorithm>
#include <cctype>

namespace kit {

namespace {

// ASCII lower-casing; the cast to unsigned char keeps tolower defined for bytes above 127.
std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool iequals(std::string_view a, std::string_view b) {
  // The size check first avoids building two strings when the lengths already differ.
  return a.size() == b.size() && lower(a) == lower(b);
}

// The HTML set of ASCII white space; unlike isspace, it has no vertical tab.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

bool isOneOf(std::string_view tag, std::initializer_list<std::string_view> tags) {
  return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

bool isVoidElement(std::string_view tag) {
  return isOneOf(tag, {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta",
                       "param", "source", "track", "wbr"});
}

// Text under these elements is written unescaped when serialised and is left out of innerText.
bool isRawTextElement(std::string_view tag) {
  return isOneOf(tag, {"script", "style", "noscript", "template"});
}

bool breaksLine(std::string_view tag) {
  return isOneOf(tag, {"p", "div", "br", "h1", "h2", "h3", "h4", "h5", "h6", "li", "ul", "ol",
                       "tr", "table", "form", "section", "article", "header", "footer", "pre",
                       "blockquote", "address", "dl", "dt", "dd", "hr", "nav", "main", "aside",
                       "figure", "figcaption", "center"});
}

// Text mode escapes &, < and >. Attribute mode escapes & and the double quote that delimits
// values, so a"b becomes a&quot;b.
std::string escape(std::string_view text, bool attribute) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += attribute ? "<" : "&lt;"; break;
      case '>': out += attribute ? ">" : "&gt;"; break;
      case '"': out += attribute ? "&quot;" : "\""; break;
      default: out += c;
    }
  }
  return out;
}

// The walks below keep their own stack: a page may nest elements deeper than the
// thread's stack would allow for recursion.

// Visits `root` and everything below it in document order: `enter` before a node's
// children, `leave` after them. `enter` returns false to skip the node's children (and
// its `leave`).
template <class Enter, class Leave>
void walkTree(const HtmlNode& root, Enter enter, Leave leave) {
  // The flag marks a leaving entry. A node that enters is pushed again as leaving before its
  // children, so its leave runs after all of them.
  std::vector<std::pair<const HtmlNode*, bool>> stack{{&root, false}};
  while (!stack.empty()) {
    auto [node, leaving] = stack.back();
    stack.pop_back();
    if (leaving) {
      leave(*node);
      continue;
    }
    if (!enter(*node)) continue;
    stack.emplace_back(node, true);
    const auto& children = node->children();
    // Children are pushed last-first so the first child is popped first, keeping document order.
    for (size_t i = children.size(); i-- > 0;) stack.emplace_back(children[i].get(), false);
  }
}

void serialise(const HtmlNode& root, std::string& out) {
  walkTree(
      root,
      [&](const HtmlNode& node) {
        if (node.type() == HtmlNode::Type::Text) {
          bool raw = node.parent() && isRawTextElement(node.parent()->tag());
          // Text under script, style and the like is written as is; other text is escaped.
          out += raw ? node.text() : escape(node.text(), false);
          return false;
        }
        if (node.isElement()) {
          out += "<" + node.tag();
          for (auto& [name, value] : node.attributes())
            out += " " + name + "=\"" + escape(value, true) + "\"";
          out += ">";
          // Void elements get no end tag: returning false also skips their leave.
          if (isVoidElement(node.tag())) return false;
        }
        // A document node writes nothing itself; only its children appear.
        return true;
      },
      [&](const HtmlNode& node) {
        if (node.isElement()) out += "</" + node.tag() + ">";
      });
}

void collectText(const HtmlNode& root, std::string& out) {
  walkTree(
      root,
      [&](const HtmlNode& node) {
        // Unlike innerText, this also takes the text of scripts and styles.
        if (node.type() == HtmlNode::Type::Text) out += node.text();
        return true;
      },
      [](const HtmlNode&) {});
}

bool keepsWhitespace(const HtmlNode& node) {
  return node.isElement() && (node.tag() == "pre" || node.tag() == "textarea");
}

// Reader's text: collapsed runs, "\n" at block edges; `pre` keeps its white space.
void collectInnerText(const HtmlNode& root, std::string& out, bool rootPre) {
  // Ends the current line by dropping trailing spaces and adding \n unless the output is empty or
  // already ends with one. Adjacent blocks therefore give one break, not two.
  auto newline = [&] {
    while (!out.empty() && out.back() == ' ') out.pop_back();
    if (!out.empty() && out.back() != '\n') out += '\n';
  };
  // Inside how many pre-formatting elements below `root` the walk is.
  int preDepth = 0;
  walkTree(
      root,
      [&](const HtmlNode& node) {
        if (node.type() == HtmlNode::Type::Text) {
          // Inside pre or textarea, text is kept exactly.
          if (rootPre || preDepth > 0) {
            out += node.text();
            return false;
          }
          for (char c : node.text()) {
            if (isSpace(c)) {
              // A run of white space becomes one space, with none at the start of output or of a
              // line. After a newline, the text "  a \n b" appends just "a b".
              if (!out.empty() && out.back() != ' ' && out.back() != '\n') out += ' ';
            } else {
              out += c;
            }
          }
          return false;
        }
        // The element and all its text are skipped, including its leave.
        if (node.isElement() && isRawTextElement(node.tag())) return false;
        bool block = node.isElement() && breaksLine(node.tag());
        if (block) newline();
        // <br> is in breaksLine, so newline() has already run. The extra \n leaves a blank line,
        // which innerText drops outside pre. Returning false skips its leave.
        if (node.isElement() && node.tag() == "br") {
          out += '\n';
          return false;
        }
        // Counting rather than flagging keeps nested pre elements right: white space collapses
        // again only when the outermost one closes.
        if (keepsWhitespace(node)) ++preDepth;
        return true;
      },
      [&](const HtmlNode& node) {
        if (keepsWhitespace(node)) --preDepth;
        // Text after a closing block starts on a new line.
        if (node.isElement() && breaksLine(node.tag())) newline();
      });
}

template <class Pred>
void findAll(const HtmlNode& root, Pred pred, std::vector<HtmlNode*>& out, bool firstOnly) {
  walkTree(
      root,
      [&](const HtmlNode& node) {
        // Once one match is found, every later node is pruned without being tested.
        if (firstOnly && !out.empty()) return false;
        // The root itself is excluded. The const walk hands back mutable pointers to the caller.
        if (&node != &root && pred(node)) out.push_back(const_cast<HtmlNode*>(&node));
        return true;
      },
      [](const HtmlNode&) {});
}

// Known tags use gumbo's normalised name. Unknown ones are taken from the source text, narrowed by
// gumbo_tag_from_original_text to the name alone, then lower-cased.
std::string tagName(const GumboElement& element) {
  if (element.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(element.tag);
  GumboStringPiece piece = element.original_tag;
  gumbo_tag_from_original_text(&piece);
  return lower(std::string_view(piece.data, piece.length));
}

}  // namespace

// Leading space never appears because out is empty, and the trailing space is trimmed below. For
// example, " a \t b " becomes "a b".
std::string collapseWhitespace(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (isSpace(c)) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// ---- HtmlNode -------------------------------------------------------------------------

bool HtmlNode::hasAttribute(std::string_view name) const { return attribute(name).has_value(); }

// Linear scan; the first case-insensitive match wins.
std::optional<std::string> HtmlNode::attribute(std::string_view name) const {
  for (auto& [k, v] : attrs_)
    if (iequals(k, name)) return v;
  return std::nullopt;
}

std::string HtmlNode::attributeOr(std::string_view name, std::string fallback) const {
  auto v = attribute(name);
  return v ? *v : std::move(fallback);
}

// Replaces the first match in place, keeping attribute order. A new name is stored lower-cased at
// the end.
void HtmlNode::setAttribute(const std::string& name, const std::string& value) {
  for (auto& [k, v] : attrs_)
    if (iequals(k, name)) {
      v = value;
      return;
    }
  attrs_.emplace_back(lower(name), value);
}

void HtmlNode::removeAttribute(std::string_view name) {
  // Removes every case-insensitive match, not just the first.
  attrs_.erase(std::remove_if(attrs_.begin(), attrs_.end(),
                              [&](const auto& a) { return iequals(a.first, name); }),
               attrs_.end());
}

std::string HtmlNode::textContent() const {
  std::string out;
  collectText(*this, out);
  return out;
}

std::string HtmlNode::innerText() const {
  std::string out;
  // When this node is itself pre or textarea, all of its white space is kept, blank lines
  // included.
  bool pre = isElement() && (tag_ == "pre" || tag_ == "textarea");
  for (auto& child : children_) collectInnerText(*child, out, pre);
  // Trim each end and drop blank runs of lines.
  std::string result;
  size_t start = 0;
  // Using <= makes the text after the last \n, even when empty, one more line. "a\n\nb" splits
  // into "a", "" and "b", giving "a\nb" outside pre.
  while (start <= out.size()) {
    size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(start, end - start);
    if (!pre) line = collapseWhitespace(line);
    if (!line.empty() || pre) {
      if (!result.empty()) result += '\n';
      result += line;
    }
    start = end + 1;
  }
  return result;
}

std::string HtmlNode::innerHTML() const {
  std::string out;
  for (auto& child : children_) serialise(*child, out);
  return out;
}

// Typed value first, then the rule for the element's tag.
std::string HtmlNode::value() const {
  if (typedValue_) return *typedValue_;
  if (tag_ == "textarea") return textContent();
  if (tag_ == "select") {
    auto options = elementsByTag("option");
    // With no selected option the first option is used; with no options at all the value is empty.
    HtmlNode* chosen = options.empty() ? nullptr : options.front();
    for (auto* o : options)
      if (o->hasAttribute("selected")) {
        chosen = o;
        break;
      }
    return chosen ? chosen->value() : std::string();
  }
  if (tag_ == "option") {
    auto v = attribute("value");
    // An option without a value attribute uses its text with white space collapsed.
    return v ? *v : collapseWhitespace(textContent());
  }
  return attributeOr("value");
}

// A typed state wins over the markup even when it is false.
bool HtmlNode::isChecked() const { return checked_ ? *checked_ : hasAttribute("checked"); }

HtmlNode* HtmlNode::elementById(std::string_view id) const {
  std::vector<HtmlNode*> out;
  // An element without an id gives an empty optional, which compares unequal to any id.
  findAll(*this, [&](const HtmlNode& n) { return n.isElement() && n.attribute("id") == id; }, out, true);
  return out.empty() ? nullptr : out.front();
}

std::vector<HtmlNode*> HtmlNode::elementsByName(std::string_view name) const {
  std::vector<HtmlNode*> out;
  findAll(*this, [&](const HtmlNode& n) { return n.isElement() && n.attribute("name") == name; }, out,
          false);
  return out;
}

std::vector<HtmlNode*> HtmlNode::elementsByTag(std::string_view tag) const {
  // Stored tags are lower-case, so the wanted tag is lowered to match. "*" matches every element.
  std::string wanted = lower(tag);
  std::vector<HtmlNode*> out;
  findAll(*this, [&](const HtmlNode& n) { return n.isElement() && (wanted == "*" || n.tag() == wanted); },
          out, false);
  return out;
}

HtmlNode* HtmlNode::closest(std::string_view tag) {
  // Starts at this node and follows parents. The tag compare is exact against stored lower-case
  // names, so callers pass a lower-case tag.
  for (HtmlNode* n = this; n; n = n->parent_)
    if (n->isElement() && n->tag_ == tag) return n;
  return nullptr;
}

// ---- HtmlDocument ---------------------------------------------------------------------

HtmlDocument::HtmlDocument() {
  // The root is a Document node; parse fills its children.
  root_.type_ = HtmlNode::Type::Document;
}

namespace {

// Elements that never hold others, or that the next sibling of their kind closes without
// an end tag: neither makes the tree deeper however often it repeats.
bool nestsFlat(std::string_view tag) {
  // "!doctype" is listed because nestingOf reads "<!DOCTYPE" as a tag of that name once lowered.
  return isVoidElement(tag) ||
         isOneOf(tag, {"p", "li", "dt", "dd", "option", "optgroup", "tr", "td", "th", "tbody",
                       "thead", "tfoot", "colgroup", "rb", "rt", "rp", "!doctype"});
}

// How deep the markup nests, counted from its tags without building anything: start tags
// open a level and end tags close one. Comments and the text of scripts and styles are
// skipped. Used to refuse a page the parser would take too long on.
int nestingOf(std::string_view html, int stopAbove) {
  int depth = 0, deepest = 0;
  int foreign = 0;  // inside <svg> or <math>, where "<x/>" closes itself
  size_t i = 0;
  const size_t n = html.size();
  while ((i = html.find('<', i)) != std::string_view::npos) {
    // Comments are skipped whole; an unterminated one ends the scan with the depth so far.
    if (html.compare(i, 4, "<!--") == 0) {
      size_t end = html.find("-->", i + 4);
      if (end == std::string_view::npos) break;
      i = end + 3;
      continue;
    }
    bool closing = i + 1 < n && html[i + 1] == '/';
    size_t start = i + (closing ? 2 : 1);
    size_t end = start;
    while (end < n && (std::isalnum(static_cast<unsigned char>(html[end])) || html[end] == '!' ||
                       html[end] == '-'))
      ++end;
    // A '<' not followed by a name, as in "a < 3", is not a tag.
    if (end == start) {
      ++i;
      continue;
    }
    std::string tag = lower(html.substr(start, end - start));
    size_t close = html.find('>', end);
    if (close == std::string_view::npos) break;
    // A '/' just before '>' marks a self-closing tag. It opens no level only inside svg or math.
    bool selfClosing = html[close - 1] == '/';
    i = close + 1;
    if (nestsFlat(tag)) continue;
    const bool foreignRoot = tag == "svg" || tag == "math";
    if (closing) {
      // Clamped at zero, so stray end tags cannot push the count negative. Each end tag closes one
      // level whatever its name.
      depth = std::max(0, depth - 1);
      if (foreignRoot) foreign = std::max(0, foreign - 1);
      continue;
    }
    // Outside foreign content, a self-closing tag still opens a level: <div/> counts as an open
    // div.
    if (selfClosing && foreign > 0) continue;
    if (foreignRoot) ++foreign;
    if (++depth > deepest) {
      deepest = depth;
      // Stops once past stopAbove, since the caller only needs to know the limit was exceeded.
      if (deepest > stopAbove) break;
    }
    // In "<script>if (a<b)</script>", the "<b" would otherwise count as a tag. The end-tag search
    // below compares names case-insensitively.
    if (isRawTextElement(tag) || tag == "textarea" || tag == "title") {
      // Their text is not markup: skip to the end tag.
      size_t endTag = i;
      while ((endTag = html.find("</", endTag)) != std::string_view::npos &&
             lower(html.substr(endTag + 2, tag.size())) != tag)
        endTag += 2;
      // With no end tag the rest is text, so there are no more tags to count.
      if (endTag == std::string_view::npos) break;
      i = endTag;
    }
  }
  return deepest;
}

// The error string is optional; a null pointer discards the message.
void fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
}

}  // namespace

// Moving each child out before it is destroyed leaves its children_ empty or null. Each node's own
// destructor therefore finds nothing to free, and this loop does the freeing.
HtmlNode::~HtmlNode() {
  // Children are taken apart one by one so that a deep tree does not recurse.
  std::vector<std::unique_ptr<HtmlNode>> pending;
  for (auto& child : children_)
    if (child) pending.push_back(std::move(child));
  while (!pending.empty()) {
    std::unique_ptr<HtmlNode> node = std::move(pending.back());
    pending.pop_back();
    for (auto& child : node->children_)
      if (child) pending.push_back(std::move(child));
  }
}

std::unique_ptr<HtmlDocument> HtmlDocument::parse(std::string_view html, std::string* error) {
  // The message gives the limit in MB: 4 << 20 shifted right by 20 is 4.
  if (html.size() > kMaxBytes) {
    fail(error, "the page is larger than " + std::to_string(kMaxBytes >> 20) + " MB");
    return nullptr;
  }
  // Rejected before gumbo runs, so a deep page costs one scan instead of a full parse.
  if (nestingOf(html, kMaxDepth) > kMaxDepth) {
    fail(error, "the page nests elements more than " + std::to_string(kMaxDepth) + " deep");
    return nullptr;
  }
  auto doc = std::make_unique<HtmlDocument>();
  GumboOptions options = kGumboDefaultOptions;
  options.max_errors = 0;  // markup errors are not kept: a broken page could fill memory
  GumboOutput* output = gumbo_parse_with_options(&options, html.data(), html.size());
  // Iterative copy of gumbo's tree (deep markup must not exhaust the stack).
  struct Item {
    const GumboNode* from;
    HtmlNode* parent;
    int depth;
  };
  std::vector<Item> stack;
  // Copying starts at gumbo's root under our Document node, at depth 1.
  stack.push_back({output->root, &doc->root_, 1});
  bool tooDeep = false;
  while (!stack.empty()) {
    auto [from, parent, depth] = stack.back();
    stack.pop_back();
    // The tag count only estimates gumbo's tree, so depth is checked again here. Hitting the limit
    // stops the copy, and the partial document is discarded.
    if (depth > kMaxDepth) {
      tooDeep = true;
      break;
    }
    auto node = std::make_unique<HtmlNode>();
    node->parent_ = parent;
    const GumboVector* children = nullptr;
    switch (from->type) {
      case GUMBO_NODE_ELEMENT:
      case GUMBO_NODE_TEMPLATE: {
        node->type_ = HtmlNode::Type::Element;
        node->tag_ = tagName(from->v.element);
        const GumboVector& attrs = from->v.element.attributes;
        for (unsigned i = 0; i < attrs.length; ++i) {
          auto* a = static_cast<const GumboAttribute*>(attrs.data[i]);
          node->attrs_.emplace_back(lower(a->name), a->value);
        }
        children = &from->v.element.children;
        break;
      }
      case GUMBO_NODE_TEXT:
      case GUMBO_NODE_CDATA:
      case GUMBO_NODE_WHITESPACE:
        node->type_ = HtmlNode::Type::Text;
        node->text_ = from->v.text.text;
        break;
      default:
        continue;  // comments and the document node itself
    }
    HtmlNode* raw = node.get();
    parent->children_.push_back(std::move(node));
    // Children are pushed in reverse, so they are popped, and appended to children_, in document
    // order.
    if (children)
      for (unsigned i = children->length; i-- > 0;)
        stack.push_back({static_cast<const GumboNode*>(children->data[i]), raw, depth + 1});
  }
  // The nodes hold their own std::string copies of names, attributes and text, so gumbo's output
  // can be freed here.
  gumbo_destroy_output(&options, output);
  if (tooDeep) {
    fail(error, "the page nests elements more than " + std::to_string(kMaxDepth) + " deep");
    return nullptr;
  }
  return doc;
}

std::unique_ptr<HtmlDocument> HtmlDocument::fromPlainText(std::string_view text, std::string* error) {
  // Escaping keeps characters such as < in the text from being read as markup.
  std::string html = "<html><body><pre>" + escape(text, false) + "</pre></body></html>";
  return parse(html, error);
}

HtmlNode* HtmlDocument::documentElement() const {
  // Only direct children of the root are searched.
  for (auto& c : root_.children())
    if (c->isElement() && c->tag() == "html") return c.get();
  return nullptr;
}

HtmlNode* HtmlDocument::head() const {
  HtmlNode* html = documentElement();
  if (!html) return nullptr;
  for (auto& c : html->children())
    if (c->isElement() && c->tag() == "head") return c.get();
  return nullptr;
}

HtmlNode* HtmlDocument::body() const {
  HtmlNode* html = documentElement();
  if (!html) return nullptr;
  for (auto& c : html->children())
    if (c->isElement() && (c->tag() == "body" || c->tag() == "frameset")) return c.get();
  return nullptr;
}

std::string HtmlDocument::title() const {
  // The first title anywhere in the document, not only in head.
  auto titles = root_.elementsByTag("title");
  return titles.empty() ? std::string() : collapseWhitespace(titles.front()->textContent());
}

std::optional<std::string> HtmlDocument::baseHref() const {
  // The first base that has an href; bases without one are passed over.
  for (auto* base : root_.elementsByTag("base"))
    if (auto href = base->attribute("href")) return href;
  return std::nullopt;
}

}  // namespace kit
