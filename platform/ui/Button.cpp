/*
 * Keeps a per-state table for each button attribute and pushes the values for the current control
 * state into the title label and image view whenever a setter runs or the state changes. lookup
 * picks a state's entry: the exact one, then for selected and highlighted the selected one, then
 * the normal one. Layout centres the image and title side by side; drawRect paints only the
 * background image, and the two subviews draw the rest.
 */
#include "platform/ui/Button.h"

#include <algorithm>

#include "platform/ui/GraphicsContext.h"

namespace kit {

// The image view is added first so the title draws above it; the normal title colour is seeded so
// that lookups always find a colour, and refresh then copies the tables into the subviews.
Button::Button(const Rect& frame) : Control(frame) {
  title_ = std::make_shared<Label>();
  title_->setFont(Font::boldSystemFont(15));
  title_->setTextColor(Color::white());
  title_->setTextAlignment(TextAlignment::Center);
  title_->setLineBreakMode(LineBreakMode::TruncateMiddle);
  image_ = std::make_shared<ImageView>();
  addSubview(image_);
  addSubview(title_);
  titleColors_[ControlStateNormal] = Color::white();
  refresh();
}

template <class T>
const T* Button::lookup(const std::map<unsigned, T>& table, unsigned state) const {
  // The returned pointer points into the map and holds only until that map changes.
  auto find = [&](unsigned s) -> const T* {
    auto it = table.find(s);
    return it == table.end() ? nullptr : &it->second;
  };
  if (const T* v = find(state)) return v;
  // Example: with only normal and selected titles set, selected and highlighted shows the selected
  // one, highlighted alone falls to normal, and disabled and selected also goes straight to
  // normal.
  if ((state & ControlStateSelected) && (state & ControlStateHighlighted))
    if (const T* v = find(ControlStateSelected)) return v;
  return find(ControlStateNormal);
}

void Button::setTitle(const std::string& title, unsigned state) {
  titles_[state] = title;
  refresh();
}

std::string Button::titleForState(unsigned state) const {
  const std::string* t = lookup(titles_, state);
  return t ? *t : std::string();
}

void Button::setTitleColor(const Color& color, unsigned state) {
  titleColors_[state] = color;
  refresh();
}

Color Button::titleColorForState(unsigned state) const {
  const Color* c = lookup(titleColors_, state);
  return c ? *c : Color::white();
}

void Button::setTitleShadowColor(const Color& color, unsigned state) {
  shadowColors_[state] = color;
  refresh();
}

void Button::setImage(const Image& image, unsigned state) {
  images_[state] = image;
  refresh();
}

Image Button::imageForState(unsigned state) const {
  const Image* i = lookup(images_, state);
  return i ? *i : Image();
}

void Button::setBackgroundImage(const Image& image, unsigned state, const EdgeInsets& caps) {
  backgrounds_[state] = {image, caps};
  refresh();
}

Image Button::backgroundImageForState(unsigned state) const {
  const Background* b = lookup(backgrounds_, state);
  return b ? b->image : Image();
}

void Button::stateDidChange() { refresh(); }

void Button::refresh() {
  unsigned s = state();
  title_->setText(titleForState(s));
  title_->setTextColor(titleColorForState(s));
  const Color* shadow = lookup(shadowColors_, s);
  // A state with no shadow colour, even after normal, gets a clear shadow.
  title_->setShadowColor(shadow ? *shadow : Color::clear());
  image_->setImage(imageForState(s));
  // Title text and image size may change, so the subviews are laid out again.
  setNeedsLayout();
  setNeedsDisplay();
}

void Button::layoutSubviews() {
  const Rect& b = bounds();
  Size img = image_->image().size();
  Size text = title_->text().empty() ? Size{} : title_->sizeThatFits(b.size);
  // Example: bounds 100 wide, image 20 wide, title wanting 100: the title gets 80, the pair is 100
  // wide and starts 50 left of the middle; the label truncates what does not fit.
  double textWidth = std::min(text.width, std::max(0.0, b.width() - img.width));
  double total = img.width + textWidth;
  double x = b.midX() - total / 2;
  image_->setFrame(Rect(x, b.midY() - img.height / 2, img.width, img.height));
  title_->setFrame(Rect(x + img.width, b.midY() - text.height / 2, textWidth, text.height));
}

Size Button::sizeThatFits(Size size) const {
  Size img = image_->image().size();
  Size text = title_->text().empty() ? Size{} : title_->sizeThatFits(size);
  // Image and title side by side, grown to the background image's size if that is larger; cap
  // insets do not affect the size.
  Size fit{img.width + text.width, std::max(img.height, text.height)};
  if (const Background* bg = lookup(backgrounds_, state())) {
    Size bs = bg->image.size();
    fit.width = std::max(fit.width, bs.width);
    fit.height = std::max(fit.height, bs.height);
  }
  return fit;
}

void Button::drawRect(GraphicsContext& g, const Rect&) {
  const Background* bg = lookup(backgrounds_, state());
  // The cap insets keep the image's edges unstretched while it fills the bounds.
  if (bg && !bg->image.isEmpty()) g.drawImage(bg->image, bounds(), bg->caps);
}

}  // namespace kit
