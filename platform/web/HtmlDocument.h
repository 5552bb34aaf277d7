// A parsed HTML page as a small tree of our own: elements with their attributes, and
// text. The parsing is the standard HTML algorithm (gumbo), so broken markup gives the
// tree a browser would build. The tree answers the DOM questions the web view needs
// (by id, by name, by tag, text content, inner markup, the title) and keeps the value
// a user typed into a form field.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kit {

class HtmlNode {
 public:
  enum class Type { Document, Element, Text };

  HtmlNode() = default;
  ~HtmlNode();
  HtmlNode(const HtmlNode&) = delete;
  HtmlNode& operator=(const HtmlNode&) = delete;

  Type type() const { return type_; }
  bool isElement() const { return type_ == Type::Element; }
  // Lower-case tag name of an element; empty otherwise.
  const std::string& tag() const { return tag_; }
  // Text of a text node (entities decoded).
  const std::string& text() const { return text_; }
  HtmlNode* parent() const { return parent_; }
  const std::vector<std::unique_ptr<HtmlNode>>& children() const { return children_; }

  const std::vector<std::pair<std::string, std::string>>& attributes() const { return attrs_; }
  bool hasAttribute(std::string_view name) const;
  // The attribute's value; nothing when absent. Names are compared case-insensitively.
  std::optional<std::string> attribute(std::string_view name) const;
  std::string attributeOr(std::string_view name, std::string fallback = {}) const;
  void setAttribute(const std::string& name, const std::string& value);
  void removeAttribute(std::string_view name);

  // Every text below this node, joined as written.
  std::string textContent() const;
  // The text as a reader sees it: runs of white space collapsed to one space, line
  // breaks at block elements and <br>, trimmed; scripts and styles left out.
  std::string innerText() const;
  // The markup of the children, serialised back (attribute values and text escaped).
  std::string innerHTML() const;

  // Form field value: what the user typed, else the "value" attribute (for a textarea,
  // its text; for a select, the chosen option's value).
  std::string value() const;
  void setValue(std::string value) { typedValue_ = std::move(value); }
  // For checkboxes and radio buttons: the typed state, else the "checked" attribute.
  bool isChecked() const;
  void setChecked(bool on) { checked_ = on; }

  // Depth-first searches below this node (the node itself excluded).
  HtmlNode* elementById(std::string_view id) const;
  std::vector<HtmlNode*> elementsByName(std::string_view name) const;
  std::vector<HtmlNode*> elementsByTag(std::string_view tag) const;  // "*" for all
  // The nearest enclosing element with that tag (the node itself included).
  HtmlNode* closest(std::string_view tag);

 private:
  friend class HtmlDocument;
  Type type_ = Type::Document;
  std::string tag_;
  std::string text_;
  HtmlNode* parent_ = nullptr;
  std::vector<std::unique_ptr<HtmlNode>> children_;
  std::vector<std::pair<std::string, std::string>> attrs_;
  std::optional<std::string> typedValue_;
  std::optional<bool> checked_;
};

class HtmlDocument {
 public:
  // A document without nodes; parse("") gives the blank page (html, head, body).
  HtmlDocument();
  HtmlDocument(const HtmlDocument&) = delete;
  HtmlDocument& operator=(const HtmlDocument&) = delete;
  // Bounds of what parse() takes: a larger or deeper page fails at once (nullptr and a
  // message in `error`) instead of holding up the caller.
  static constexpr size_t kMaxBytes = size_t(4) << 20;
  static constexpr int kMaxDepth = 512;
  static std::unique_ptr<HtmlDocument> parse(std::string_view html, std::string* error = nullptr);
  // A document showing plain text as preformatted text.
  static std::unique_ptr<HtmlDocument> fromPlainText(std::string_view text, std::string* error = nullptr);

  HtmlNode& root() { return root_; }
  const HtmlNode& root() const { return root_; }
  // The <html>, <head> and <body> elements (the parser always makes them).
  HtmlNode* documentElement() const;
  HtmlNode* head() const;
  HtmlNode* body() const;
  // The text of the first <title>, white space collapsed and trimmed.
  std::string title() const;
  // The href of the first <base>, when the page sets one.
  std::optional<std::string> baseHref() const;

  HtmlNode* elementById(std::string_view id) const { return root_.elementById(id); }
  std::vector<HtmlNode*> elementsByName(std::string_view n) const { return root_.elementsByName(n); }
  std::vector<HtmlNode*> elementsByTag(std::string_view t) const { return root_.elementsByTag(t); }

 private:
  HtmlNode root_;
};

// Collapses runs of ASCII white space to one space and trims both ends.
std::string collapseWhitespace(std::string_view text);

}  // namespace kit
