/*
 * Turns a parsed HTML document into a flat list of blocks and lays them out top to bottom at the
 * view's width. Builder walks the body once inside build(). It gathers inline text into a
 * paragraph buffer with styled byte runs and closes that paragraph into a Text block whenever a
 * block-level element, control, image or rule begins; along the way it records link hrefs and
 * which block follows each anchored element. layoutBlocks() then gives every block a frame,
 * building a Pango layout for text and sizing images and controls, and sets the view's own height.
 * Drawing, hit-testing, link boxes and anchor offsets all read those frames and layouts, so
 * build() must come before layoutBlocks().
 */
#include "platform/web/WebPageView.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/web/HtmlDocument.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextLayout.h"
#include "platform/web/WebFormControls.h"

namespace kit {

namespace {

constexpr Color kTextColor = Color::fromBytes(0x22, 0x22, 0x22);
constexpr Color kLinkColor = Color::fromBytes(0x1A, 0x5C, 0xD0);
constexpr Color kRuleColor = Color::fromBytes(0xCC, 0xCC, 0xCC);
constexpr Color kAltColor = Color::fromBytes(0x88, 0x88, 0x88);
constexpr const char* kMonoFamily = "DejaVu Sans Mono";
// Added to the indent for each list level, blockquote and dd; a ul nested in a ul lays out at 32
// points of indent.
constexpr double kIndentStep = 16;
// Used both as the height proposed to a control's sizeThatFits and as the frame height of every
// single-line control.
constexpr double kFieldHeight = 30;
constexpr double kTextAreaHeight = 80;

// Lets unique_ptr release a Pango layout by dropping the object reference it owns.
struct PangoLayoutDeleter {
  void operator()(PangoLayout* l) const { g_object_unref(l); }
};

bool oneOf(const std::string& tag, std::initializer_list<const char*> tags) {
  for (const char* t : tags)
    if (tag == t) return true;
  return false;
}

// Maps '1'..'6' to point sizes, so h3 gives index 2 and 17 points; the clamp keeps any other
// character inside the six-entry table.
double headingSize(char level) {
  static const double kSizes[] = {24, 20, 17, 15, 14, 13};
  return kSizes[std::clamp(level - '1', 0, 5)];
}

// Reads a positive leading number from an attribute. "120px" gives 120 because strtod stops at
// 'p'. An empty value, "abc", "0" or "-5" give nothing, and layout then falls back to the image's
// own size.
std::optional<double> numberAttribute(const HtmlNode& node, const char* name) {
  auto v = node.attribute(name);
  if (!v || v->empty()) return std::nullopt;
  char* end = nullptr;
  double d = std::strtod(v->c_str(), &end);
  if (end == v->c_str() || d <= 0) return std::nullopt;
  return d;
}

}  // namespace

// A byte range of a block's text that has a single look. Offsets are UTF-8 bytes because Pango
// attributes and index lookups count bytes. link indexes linkHrefs_, with -1 meaning no link.
struct WebPageView::Run {
  size_t start = 0, end = 0;  // bytes of the block's text
  double size = kBodyFontSize;
  bool bold = false, italic = false, mono = false;
  int link = -1;
};

// One piece of the laid-out page. Text blocks use text, runs and layout; image and control blocks
// use node; only control blocks get a view. gapBefore is the space above the block, already merged
// from neighbouring margins, and frame is set by layoutBlocks.
struct WebPageView::Block {
  enum class Kind { Text, Image, Control, Rule } kind = Kind::Text;
  Rect frame;
  double indent = 0;
  double gapBefore = 0;
  TextAlignment alignment = TextAlignment::Left;
  // Text
  std::string text;
  std::vector<Run> runs;
  bool preformatted = false;
  // Rebuilt on every layout pass, since line wrapping depends on the width.
  std::unique_ptr<PangoLayout, PangoLayoutDeleter> layout;
  // Image and control
  HtmlNode* node = nullptr;
  std::string src;
  int link = -1;
  std::shared_ptr<View> view;
  bool multiline = false;
};

// Walks the document once and turns it into blocks.
class WebPageView::Builder {
 public:
  // Inherited formatting, passed by value down the walk, so a child's changes end when that child
  // ends.
  struct Style {
    double size = kBodyFontSize;
    bool bold = false, italic = false, mono = false, pre = false;
    int link = -1;
    double indent = 0;
    TextAlignment alignment = TextAlignment::Left;
  };

  Builder(WebPageView& page) : page_(page) {}

  // Dispatches on the node kind. Text is appended to the open paragraph, and non-element nodes
  // recurse. Each element tag then does one of three things: it adds its own block, opens a
  // block-level scope through block(), or only changes the style passed to its children. Unknown
  // tags fall through to the last branch and render their children inline.
  void walk(HtmlNode& node, Style style) {
    if (node.type() == HtmlNode::Type::Text) {
      append(node.text(), style);
      return;
    }
    if (!node.isElement()) {
      for (auto& c : node.children()) walk(*c, style);
      return;
    }
    const std::string& tag = node.tag();
    // Neither these elements nor anything inside them is visited.
    if (oneOf(tag, {"head", "script", "style", "noscript", "template", "title", "meta", "link"}))
      return;
    if (node.hasAttribute("hidden")) return;
    // Anchored elements wait in pendingAnchors_ until the next block is added, so an id on an
    // empty element maps to whatever block follows it.
    if (node.hasAttribute("id") || (tag == "a" && node.hasAttribute("name"))) pendingAnchors_.push_back(&node);

    if (tag == "br") {
      // appendRaw keeps the newline uncollapsed; a trailing one is trimmed when the paragraph is
      // flushed.
      appendRaw("\n", style);
    } else if (tag == "hr") {
      flush(style);
      gap(8);
      auto& b = add(Block::Kind::Rule, style);
      b.frame.size.height = 1;
      gap(8);
    } else if (tag == "img") {
      flush(style);
      auto& b = add(Block::Kind::Image, style);
      b.node = &node;
      b.src = node.attributeOr("src");
      b.link = style.link;
    } else if (tag == "input") {
      std::string type = node.attributeOr("type");
      // The type is lowercased first, so "HIDDEN" is skipped as well.
      for (auto& c : type) c = char(std::tolower(static_cast<unsigned char>(c)));
      if (type == "hidden" || type == "file") return;
      control(node, style, false);
    } else if (tag == "button" || tag == "select") {
      control(node, style, false);
    } else if (tag == "textarea") {
      control(node, style, true);
    } else if (tag == "a") {
      Style inner = style;
      if (auto href = node.attribute("href")) {
        // The link is the href's position in linkHrefs_, and runs and images refer to it by that
        // number. An <a> without href leaves any outer link in force.
        inner.link = int(page_.linkHrefs_.size());
        page_.linkHrefs_.push_back(*href);
      }
      children(node, inner);
    } else if (tag.size() == 2 && tag[0] == 'h' && tag[1] >= '1' && tag[1] <= '6') {
      Style inner = style;
      inner.size = headingSize(tag[1]);
      inner.bold = true;
      block(node, inner, 10);
    } else if (tag == "ul" || tag == "ol") {
      Style inner = style;
      inner.indent += kIndentStep;
      lists_.push_back({tag == "ol", 0});
      // Only the outermost list gets a 6-point margin; a nested list sits flush with the item that
      // holds it.
      block(node, inner, lists_.size() == 1 ? 6 : 0);
      lists_.pop_back();
    } else if (tag == "li") {
      flush(style);
      gap(2);
      std::string marker = "• ";
      // The counter lives in lists_, which is pushed and popped around each list's children, so a
      // nested ol restarts at 1. An li outside any list gets a bullet.
      if (!lists_.empty() && lists_.back().ordered) marker = std::to_string(++lists_.back().counter) + ". ";
      appendRaw(marker, style);
      children(node, style);
      flush(style);
    } else if (tag == "pre") {
      Style inner = style;
      inner.pre = inner.mono = true;
      inner.size = 13;
      block(node, inner, 6);
    } else if (oneOf(tag, {"p", "blockquote", "dl", "figure", "address"})) {
      Style inner = style;
      if (tag == "blockquote") inner.indent += kIndentStep;
      block(node, inner, 8);
    } else if (oneOf(tag, {"div", "section", "article", "header", "footer", "nav", "main", "aside",
                           "form", "table", "tr", "dt", "dd", "figcaption", "fieldset", "center",
                           "body", "caption"})) {
      Style inner = style;
      if (tag == "center") inner.alignment = TextAlignment::Center;
      if (tag == "dd") inner.indent += kIndentStep;
      // tr, dt and dd get a 2-point margin and the other containers none, but all of them still
      // break the paragraph.
      block(node, inner, tag == "tr" || tag == "dd" || tag == "dt" ? 2 : 0);
    } else if (tag == "td" || tag == "th") {
      Style inner = style;
      if (tag == "th") inner.bold = true;
      children(node, inner);
      // Cells stay inline and are separated by a space, so a table row reads as one line of text.
      appendRaw(" ", style);
    } else {
      Style inner = style;
      if (oneOf(tag, {"b", "strong"})) inner.bold = true;
      if (oneOf(tag, {"i", "em", "cite", "var"})) inner.italic = true;
      if (oneOf(tag, {"code", "tt", "kbd", "samp"})) inner.mono = true;
      // Each nested small shrinks the size by 2, but never below 9.
      if (tag == "small") inner.size = std::max(9.0, inner.size - 2);
      if (tag == "big") inner.size += 2;
      children(node, inner);
    }
  }

  // Closes the last open paragraph so trailing text still becomes a block.
  void finish() { flush(Style()); }

 private:
  struct List {
    bool ordered;
    int counter;
  };

  void children(HtmlNode& node, const Style& style) {
    for (auto& c : node.children()) walk(*c, style);
  }

  // Wraps an element's children in paragraph breaks and margins on both sides. gap() keeps the
  // larger of adjacent margins, so a p after an h2 gets max(10, 8) = 10 points between them, not
  // 18.
  void block(HtmlNode& node, const Style& style, double margin) {
    flush(style);
    gap(margin);
    children(node, style);
    flush(style);
    gap(margin);
  }

  void gap(double points) { gap_ = std::max(gap_, points); }

  // Appends a block and hands it the pending gap and anchors. The first block of the page gets no
  // gap, so the page starts right at kMargin. Anchors map to the index this block takes in
  // blocks_.
  Block& add(Block::Kind kind, const Style& style) {
    auto b = std::make_unique<Block>();
    b->kind = kind;
    b->indent = style.indent;
    b->alignment = style.alignment;
    b->gapBefore = page_.blocks_.empty() ? 0 : gap_;
    gap_ = 0;
    size_t index = page_.blocks_.size();
    for (auto* anchor : pendingAnchors_) page_.anchors_.emplace(anchor, index);
    pendingAnchors_.clear();
    page_.blocks_.push_back(std::move(b));
    return *page_.blocks_.back();
  }

  // Each control stands alone with 4-point margins. Its view is made later in build(), once all
  // blocks exist.
  void control(HtmlNode& node, const Style& style, bool multiline) {
    flush(style);
    gap(4);
    auto& b = add(Block::Kind::Control, style);
    b.node = &node;
    b.multiline = multiline;
    gap(4);
  }

  // Extends the last run when its look matches and it ends exactly where this text begins, so
  // adjacent text nodes in the same style share one run. The first text of a paragraph fixes that
  // paragraph's indent, alignment and preformatting.
  void appendRaw(const std::string& text, const Style& style) {
    if (text.empty()) return;
    if (text_.empty()) {
      paragraph_ = style;
    }
    size_t start = text_.size();
    text_ += text;
    if (!runs_.empty() && runs_.back().end == start && sameLook(runs_.back(), style)) {
      runs_.back().end = text_.size();
      return;
    }
    Run r;
    r.start = start;
    r.end = text_.size();
    r.size = style.size;
    r.bold = style.bold;
    r.italic = style.italic;
    r.mono = style.mono;
    r.link = style.link;
    runs_.push_back(r);
  }

  static bool sameLook(const Run& r, const Style& s) {
    return r.size == s.size && r.bold == s.bold && r.italic == s.italic && r.mono == s.mono && r.link == s.link;
  }

  // White space collapses to one space, none at the start of a paragraph or line.
  void append(const std::string& text, const Style& style) {
    if (style.pre) {
      appendRaw(text, style);
      return;
    }
    std::string out;
    // Starting in the "space" state drops leading white space at a paragraph start or after an
    // existing space or newline. For example, "a" followed by "  b" yields "a b".
    bool space = text_.empty() || text_.back() == ' ' || text_.back() == '\n';
    for (char c : text) {
      if (c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f') {
        if (!space) out += ' ';
        space = true;
      } else {
        out += c;
        space = false;
      }
    }
    appendRaw(out, style);
  }

  // Runs that start at or past the trimmed end are dropped, and the run that straddles it is cut.
  // For example, text "Hi \n" (4 bytes) trims to 2 bytes, so a run over 0..4 becomes 0..2.
  void flush(const Style&) {
    // Trailing spaces and line breaks go; an empty paragraph leaves nothing.
    size_t end = text_.size();
    while (end > 0 && (text_[end - 1] == ' ' || text_[end - 1] == '\n')) --end;
    if (end > 0) {
      auto& b = add(Block::Kind::Text, paragraph_);
      b.text = text_.substr(0, end);
      b.preformatted = paragraph_.pre;
      for (auto& r : runs_) {
        if (r.start >= end) break;
        Run clipped = r;
        clipped.end = std::min(r.end, end);
        b.runs.push_back(clipped);
      }
    }
    // Both buffers are cleared even when nothing was emitted, so the next text opens a new
    // paragraph and takes its style afresh.
    text_.clear();
    runs_.clear();
  }

  WebPageView& page_;
  std::string text_;
  std::vector<Run> runs_;
  // Style of the paragraph's first text, used for the block's indent, alignment and preformatting.
  Style paragraph_;
  // Largest margin requested since the last block was added.
  double gap_ = 0;
  std::vector<List> lists_;
  std::vector<HtmlNode*> pendingAnchors_;
};

// ---- WebPageView ----------------------------------------------------------------------

WebPageView::WebPageView(Hooks hooks) : hooks_(std::move(hooks)) {
  setBackgroundColor(Color::white());
}

WebPageView::~WebPageView() { releaseControls(); }

void WebPageView::releaseControls() {
  // A field typed in gives up the keyboard before its page goes.
  for (auto& b : blocks_)
    if (b->view) {
      if (b->view->isFirstResponder()) b->view->resignFirstResponder();
      // Detaching the old controls lets build() replace the blocks without leaving stale controls
      // on screen.
      b->view->removeFromSuperview();
    }
}

// Rebuilds the blocks and then lays them out.
void WebPageView::show(HtmlDocument* document, double width, double minHeight) {
  document_ = document;
  width_ = width;
  minHeight_ = minHeight;
  build();
  layoutBlocks();
}

// Does nothing when the size is unchanged. Otherwise only frames and Pango layouts are recomputed,
// and the blocks and control views are kept.
void WebPageView::relayout(double width, double minHeight) {
  if (width == width_ && minHeight == minHeight_) return;
  width_ = width;
  minHeight_ = minHeight;
  layoutBlocks();
}

// Every derived table is cleared before walking, because link indexes and anchor block indexes
// refer to the old block list. images_ is cleared too, so fetched images have to be set again.
void WebPageView::build() {
  releaseControls();
  blocks_.clear();
  linkHrefs_.clear();
  anchors_.clear();
  images_.clear();
  if (!document_) return;
  Builder builder(*this);
  if (HtmlNode* body = document_->body()) builder.walk(*body, {});
  builder.finish();

  // Controls become subviews once; layout only moves them.
  for (auto& b : blocks_) {
    if (b->kind != Block::Kind::Control) continue;
    WebFormControls::Actions actions;
    // The closure reads hooks_ when the button is pressed, not when it is made.
    actions.submit = [this](HtmlNode* form, HtmlNode* submitter) {
      if (hooks_.submit) hooks_.submit(form, submitter);
    };
    // make can return null; such a block still gets a frame but has no view.
    b->view = WebFormControls::make(*b->node, b->multiline, std::move(actions));
    if (b->view) addSubview(b->view);
  }
}

namespace {

PangoLayout* makeParagraphLayout(const WebPageView::Block& b, const std::vector<WebPageView::Run>& runs,
                                 const std::string& text, bool preformatted, TextAlignment alignment,
                                 double width);

}  // namespace

// Stacks blocks downward from the top margin, each placed gapBefore below the previous one. The
// column width is the view width minus both margins, at least 40, and each block is narrowed by
// its indent to at least 20. For example, width 320 gives a 304-point column, and a list item at
// indent 16 lays out 288 wide starting at x = 24.
void WebPageView::layoutBlocks() {
  double y = kMargin;
  double full = std::max(40.0, width_ - 2 * kMargin);
  for (auto& bp : blocks_) {
    Block& b = *bp;
    y += b.gapBefore;
    double x = kMargin + b.indent;
    double w = std::max(20.0, full - b.indent);
    double h = 0;
    switch (b.kind) {
      case Block::Kind::Text: {
        b.layout.reset(makeParagraphLayout(b, b.runs, b.text, b.preformatted, b.alignment, w));
        PangoRectangle logical;
        pango_layout_get_extents(b.layout.get(), nullptr, &logical);
        // Pango measures in units; rounding up keeps the next block from overlapping the last
        // line.
        h = std::ceil(double(logical.height) / PANGO_SCALE);
        break;
      }
      case Block::Kind::Image: {
        // Sizes come from the attributes first, and the fetched image fills in whatever is missing
        // while keeping its aspect ratio. With width=200 on a 400×300 image, the height becomes
        // 200 × 300 / 400 = 150. When both attributes are given, the image's own size is not used.
        auto attrW = numberAttribute(*b.node, "width"), attrH = numberAttribute(*b.node, "height");
        auto it = images_.find(b.src);
        Size natural = it != images_.end() ? it->second.size() : Size{};
        double iw = attrW.value_or(0), ih = attrH.value_or(0);
        if (natural.width > 0 && natural.height > 0) {
          if (!attrW && !attrH) iw = natural.width, ih = natural.height;
          else if (!attrH) ih = iw * natural.height / natural.width;
          else if (!attrW) iw = ih * natural.width / natural.height;
        } else if (!attrW || !attrH) {
          // Not here yet and no size given: its alternative text holds the place.
          iw = b.node->hasAttribute("alt") && !b.node->attributeOr("alt").empty() ? w : 0;
          ih = iw > 0 ? 18 : 0;
        }
        // An image wider than the column scales down with its ratio kept, so 600×400 in a 288
        // column becomes 288×192.
        if (iw > w) {
          ih *= w / iw;
          iw = w;
        }
        if (b.alignment == TextAlignment::Center) x += (w - iw) / 2;
        w = iw;
        h = ih;
        break;
      }
      case Block::Kind::Control: {
        // Fields ignore the fitted size and take the column, at most 300 points. Other controls
        // are their fitted width plus 24 points, at least 60 and at most the column. A text area
        // is 80 tall and every other control 30.
        Size fit = b.view ? b.view->sizeThatFits({w, kFieldHeight}) : Size{};
        bool field = WebFormControls::isField(*b.node);
        h = b.multiline ? kTextAreaHeight : kFieldHeight;
        w = field ? std::min(w, 300.0) : std::min(w, std::max(60.0, fit.width + 24));
        break;
      }
      case Block::Kind::Rule:
        h = 1;
        break;
    }
    b.frame = Rect(x, y, w, h);
    // Control subviews follow their block's frame on each layout.
    if (b.view) b.view->setFrame(b.frame);
    y += h;
  }
  y += kMargin;
  // The view keeps its origin and grows to the content plus the bottom margin, never shorter than
  // minHeight.
  setFrame(Rect(frame().origin, {width_, std::max(minHeight_, std::ceil(y))}));
  setNeedsDisplay();
}

namespace {

// Builds a layout over the block's text with the body font as base, then adds one set of
// attributes per run, reusing the runs' byte offsets directly. Word-char wrapping breaks between
// words and splits a word only when it alone overflows the line; preformatted text may break at
// any character.
PangoLayout* makeParagraphLayout(const WebPageView::Block&, const std::vector<WebPageView::Run>& runs,
                                 const std::string& text, bool preformatted, TextAlignment alignment,
                                 double width) {
  PangoLayout* layout = pango_layout_new(textMeasuringContext());
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, Font::systemFont(WebPageView::kBodyFontSize).families().c_str());
  pango_font_description_set_absolute_size(desc, WebPageView::kBodyFontSize * PANGO_SCALE);
  pango_layout_set_font_description(layout, desc);
  // The layout keeps its own copy of the description, so it is freed right away.
  pango_font_description_free(desc);
  pango_layout_set_text(layout, text.c_str(), int(text.size()));
  pango_layout_set_width(layout, int(width * PANGO_SCALE));
  pango_layout_set_wrap(layout, preformatted ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
  pango_layout_set_alignment(layout, alignment == TextAlignment::Center ? PANGO_ALIGN_CENTER
                                     : alignment == TextAlignment::Right ? PANGO_ALIGN_RIGHT
                                                                         : PANGO_ALIGN_LEFT);
  // Adds 2 points between wrapped lines.
  pango_layout_set_spacing(layout, 2 * PANGO_SCALE);

  PangoAttrList* attrs = pango_attr_list_new();
  auto addAttr = [&](PangoAttribute* a, const WebPageView::Run& r) {
    a->start_index = guint(r.start);
    a->end_index = guint(r.end);
    pango_attr_list_insert(attrs, a);
  };
  // Colors hold channels from 0 to 1, and Pango takes 16-bit channels, so 0.5 becomes 32768.
  auto channel = [](double v) { return guint16(std::lround(v * 65535)); };
  for (auto& r : runs) {
    addAttr(pango_attr_size_new_absolute(int(r.size * PANGO_SCALE)), r);
    if (r.bold) addAttr(pango_attr_weight_new(PANGO_WEIGHT_BOLD), r);
    if (r.italic) addAttr(pango_attr_style_new(PANGO_STYLE_OBLIQUE), r);
    if (r.mono) addAttr(pango_attr_family_new(kMonoFamily), r);
    Color c = r.link >= 0 ? kLinkColor : kTextColor;
    addAttr(pango_attr_foreground_new(channel(c.r), channel(c.g), channel(c.b)), r);
    if (r.link >= 0) addAttr(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), r);
  }
  pango_layout_set_attributes(layout, attrs);
  // The layout holds its own reference to the list.
  pango_attr_list_unref(attrs);
  return layout;
}

// Converts a Pango rectangle from units to points and shifts it by the block's origin.
Rect pangoRect(const PangoRectangle& r, Point origin) {
  return Rect(origin.x + double(r.x) / PANGO_SCALE, origin.y + double(r.y) / PANGO_SCALE,
              double(r.width) / PANGO_SCALE, double(r.height) / PANGO_SCALE);
}

}  // namespace

// Lists sources in page order, first occurrence only, and leaves out images without a src.
std::vector<std::string> WebPageView::imageSources() const {
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (auto& b : blocks_)
    if (b->kind == Block::Kind::Image && !b->src.empty() && seen.insert(b->src).second) out.push_back(b->src);
  return out;
}

// Empty images are ignored, so the alt-text placeholder stays. Otherwise the image is stored by
// source, which covers every image block with that src, and layout runs again because the image's
// natural size can change the page height.
void WebPageView::setImage(const std::string& src, const Image& image) {
  if (image.isEmpty()) return;
  images_[src] = image;
  layoutBlocks();
}

bool WebPageView::hasImage(const std::string& src) const { return images_.count(src) > 0; }

// Reports each link once, at its first appearance: either an image carrying the link or the first
// run with that link index. Consecutive runs with the same link are joined, so a link with a bold
// word inside gives a single box and a single text.
std::vector<WebPageView::LinkBox> WebPageView::links() const {
  std::vector<LinkBox> out;
  std::set<int> done;
  for (auto& b : blocks_) {
    if (b->kind == Block::Kind::Image && b->link >= 0 && done.insert(b->link).second)
      out.push_back({linkHrefs_[size_t(b->link)], b->node->attributeOr("alt"), b->frame});
    if (b->kind != Block::Kind::Text || !b->layout) continue;
    for (size_t i = 0; i < b->runs.size(); ++i) {
      const Run& first = b->runs[i];
      if (first.link < 0 || !done.insert(first.link).second) continue;
      size_t end = first.end;
      for (size_t j = i + 1; j < b->runs.size() && b->runs[j].link == first.link; ++j) end = b->runs[j].end;
      PangoRectangle a, z;
      pango_layout_index_to_pos(b->layout.get(), int(first.start), &a);
      // The last character of the link: step back over UTF-8 continuation bytes.
      size_t last = end - 1;
      while (last > first.start && (static_cast<unsigned char>(b->text[last]) & 0xC0) == 0x80) --last;
      pango_layout_index_to_pos(b->layout.get(), int(last), &z);
      Rect ra = pangoRect(a, b->frame.origin), rz = pangoRect(z, b->frame.origin);
      // When the first and last characters share a line top, the box ends at the last character.
      // Otherwise it covers the link's first line from its start to the block's right edge.
      Rect frame = ra.y() == rz.y() ? Rect(ra.x(), ra.y(), rz.maxX() - ra.x(), ra.height())
                                    : Rect(ra.x(), ra.y(), b->frame.maxX() - ra.x(), ra.height());
      out.push_back({linkHrefs_[size_t(first.link)], b->text.substr(first.start, end - first.start), frame});
    }
  }
  return out;
}

// Ids are searched across all blocks before names, so an id match wins even over an earlier block
// with that name. Only blocks that have a view are considered.
View* WebPageView::viewForElement(const std::string& key) const {
  for (auto& b : blocks_)
    if (b->node && b->view && b->node->attribute("id") == key) return b->view.get();
  for (auto& b : blocks_)
    if (b->node && b->view && b->node->attribute("name") == key) return b->view.get();
  return nullptr;
}

// Resolves the name as an id first, then as the name of an a element, and looks up the block the
// builder recorded for that element. Elements in skipped or hidden subtrees were never recorded,
// so they give nothing.
std::optional<double> WebPageView::offsetOfAnchor(const std::string& name) const {
  if (!document_ || name.empty()) return std::nullopt;
  const HtmlNode* target = document_->elementById(name);
  if (!target)
    for (auto* a : document_->elementsByName(name))
      if (a->tag() == "a") {
        target = a;
        break;
      }
  if (!target) return std::nullopt;
  auto it = anchors_.find(target);
  if (it == anchors_.end() || it->second >= blocks_.size()) return std::nullopt;
  return blocks_[it->second]->frame.y();
}

void WebPageView::refreshControls() {
  for (auto& b : blocks_)
    if (b->view) WebFormControls::refresh(*b->view, *b->node);
}

void WebPageView::drawRect(GraphicsContext& context, const Rect& rect) {
  for (auto& b : blocks_) {
    if (!b->frame.intersects(rect) && b->kind != Block::Kind::Text) continue;
    switch (b->kind) {
      case Block::Kind::Text:
        if (b->layout) {
          cairo_t* cr = context.cairo();
          cairo_save(cr);
          // This is the base color only; each run sets its own foreground through its attributes.
          cairo_set_source_rgba(cr, kTextColor.r, kTextColor.g, kTextColor.b, 1);
          cairo_move_to(cr, b->frame.x(), b->frame.y());
          pango_cairo_show_layout(cr, b->layout.get());
          cairo_restore(cr);
        }
        break;
      case Block::Kind::Image: {
        auto it = images_.find(b->src);
        if (it != images_.end()) {
          context.drawImage(it->second, b->frame);
        } else if (b->frame.height() > 0) {
          TextStyle style;
          style.font = Font::italicSystemFont(12);
          style.numberOfLines = 1;
          context.drawText(b->node->attributeOr("alt"), b->frame, style, kAltColor);
        }
        break;
      }
      case Block::Kind::Rule:
        context.setFillColor(kRuleColor);
        context.fillRect(b->frame);
        break;
      case Block::Kind::Control:
        // Controls are subviews and draw themselves.
        break;
    }
  }
}

const WebPageView::Block* WebPageView::blockAt(Point p) const {
  for (auto& b : blocks_)
    if (b->frame.contains(p)) return b.get();
  return nullptr;
}

// Finds the block under the point, then maps the point to a byte index in that block's layout and
// looks for a linked run containing the index. Points inside the frame but beside the text count
// as outside, so they give nothing.
std::optional<std::string> WebPageView::linkAt(Point p) const {
  const Block* b = blockAt(p);
  if (!b) return std::nullopt;
  if (b->kind == Block::Kind::Image && b->link >= 0) return linkHrefs_[size_t(b->link)];
  if (b->kind != Block::Kind::Text || !b->layout) return std::nullopt;
  int index = 0, trailing = 0;
  bool inside = pango_layout_xy_to_index(b->layout.get(), int((p.x - b->frame.x()) * PANGO_SCALE),
                                         int((p.y - b->frame.y()) * PANGO_SCALE), &index, &trailing);
  if (!inside) return std::nullopt;
  for (auto& r : b->runs)
    if (size_t(index) >= r.start && size_t(index) < r.end && r.link >= 0) return linkHrefs_[size_t(r.link)];
  return std::nullopt;
}

void WebPageView::touchesBegan(const TouchList& touches, const Event&) {
  // Remembered so that touchesEnded can tell a tap from a scroll.
  touchStart_ = touches.front()->locationInView(this);
}

void WebPageView::touchesEnded(const TouchList& touches, const Event&) {
  Point p = touches.front()->locationInView(this);
  // A finger that travelled was scrolling, not tapping.
  if (std::hypot(p.x - touchStart_.x, p.y - touchStart_.y) > 10) return;
  // The hook fires only when the tap lands on a link; the 10-point threshold above filters out
  // scrolls first.
  if (auto href = linkAt(p); href && hooks_.linkTapped) hooks_.linkTapped(*href);
}

}  // namespace kit
