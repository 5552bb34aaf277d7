// The content of a web view: a parsed page laid out top to bottom at one width as
// readable blocks (paragraphs with bold, italic, monospaced and link runs; headings;
// list items; preformatted text; images; rules) and the forms' controls as subviews
// (text and password fields, buttons, check boxes, the chosen option of a list). Style
// sheets are not read. A tap on a link or a linked image, and a press of a form's
// button, go to the owner through hooks.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/Image.h"
#include "platform/ui/View.h"

namespace kit {

class HtmlDocument;
class HtmlNode;

class WebPageView : public View {
 public:
  struct Hooks {
    std::function<void(const std::string& href)> linkTapped;  // href as written
    std::function<void(HtmlNode* form, HtmlNode* submitter)> submit;
  };

  static constexpr double kMargin = 8;
  static constexpr double kBodyFontSize = 15;

  explicit WebPageView(Hooks hooks);
  ~WebPageView() override;

  // Shows `document` (not owned; null shows nothing) laid out at `width`. The view's
  // height becomes the content's height, and at least `minHeight` (the page's paper
  // fills the window it is shown in).
  void show(HtmlDocument* document, double width, double minHeight = 0);
  // Lays the same page out again at another size.
  void relayout(double width, double minHeight);

  // Image sources as written in the page, each once.
  std::vector<std::string> imageSources() const;
  // Puts a fetched image in place of every image with that source; lays out again.
  void setImage(const std::string& src, const Image& image);
  // Whether the image with that source has arrived.
  bool hasImage(const std::string& src) const;

  struct LinkBox {
    std::string href;  // as written
    std::string text;
    Rect frame;        // in this view, the link's first line
  };
  std::vector<LinkBox> links() const;
  // The subview of a form control or image whose id (else name) is `key`.
  View* viewForElement(const std::string& key) const;
  // Top of the element with that id or anchor name, when it is on the page.
  std::optional<double> offsetOfAnchor(const std::string& name) const;
  // Shows form values changed behind the controls' backs (a script set them).
  void refreshControls();

  void drawRect(GraphicsContext& context, const Rect& rect) override;
  void touchesBegan(const TouchList& touches, const Event& event) override;
  void touchesEnded(const TouchList& touches, const Event& event) override;

  struct Block;
  struct Run;

 private:
  class Builder;
  void build();
  void releaseControls();
  void layoutBlocks();
  const Block* blockAt(Point p) const;
  std::optional<std::string> linkAt(Point p) const;

  Hooks hooks_;
  HtmlDocument* document_ = nullptr;
  double width_ = 320;
  double minHeight_ = 0;
  std::vector<std::unique_ptr<Block>> blocks_;
  std::vector<std::string> linkHrefs_;
  std::map<std::string, Image> images_;
  std::map<const HtmlNode*, size_t> anchors_;  // element -> first block at or after it
  Point touchStart_;
};

}  // namespace kit
