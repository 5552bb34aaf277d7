/*
 * Converts between UTF-16 positions and UTF-8 byte offsets, keeps a string and its selection in
 * EditableText, and builds the one-line TextField and the multi-line TextView on top of it. Both
 * views send typing through a private change(), which asks the delegate, replaces the range
 * through EditableText::replace, redraws and posts a text-did-change notification. Becoming or
 * resigning first responder tells the shared Keyboard first, then the delegate. Ranges stay in
 * UTF-16 units everywhere and become byte offsets only when the string is sliced.
 */
#include "platform/ui/TextField.h"

#include <algorithm>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/foundation/SystemNotifications.h"

namespace kit {

// --- UTF-16 positions in UTF-8 text

namespace {
// Bytes of the UTF-8 sequence starting with `lead` (1 for stray bytes).
size_t sequenceLength(unsigned char lead) {
  // Lead bytes from 0xF0 start 4-byte sequences, from 0xE0 3-byte and from 0xC0 2-byte ones; ASCII
  // and continuation bytes count as one, so a malformed string still advances.
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}
}  // namespace

size_t utf16Length(const std::string& text) {
  size_t units = 0;
  for (size_t i = 0; i < text.size();) {
    // The min keeps a sequence cut short at the end from stepping past the string. A 4-byte
    // sequence is a surrogate pair in UTF-16, so it counts two units. For example, "a€😀" is 1+3+4
    // bytes and gives 1+1+2 = 4 units.
    size_t n = std::min(sequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
    units += n == 4 ? 2 : 1;
    i += n;
  }
  return units;
}

size_t utf8OffsetOfUtf16(const std::string& text, size_t index) {
  size_t units = 0, i = 0;
  // Stops once units reach index, so an index past the end yields text.size(). An index inside a
  // surrogate pair yields the offset after the whole character: for "😀b" and index 1, one step
  // makes units 2 and i 4, and 4 is returned.
  while (i < text.size() && units < index) {
    size_t n = std::min(sequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
    units += n == 4 ? 2 : 1;
    i += n;
  }
  return i;
}

// --- EditableText

void EditableText::setText(const std::string& text) {
  text_ = text;
  // For example, the text "a€😀" puts the caret at location 4 with length 0.
  selection_ = {utf16Length(text_), 0};
}

void EditableText::setSelectedRange(TextRange r) {
  size_t len = utf16Length(text_);
  // Location is clamped first, so len - location cannot underflow. With 5 units, {7,3} becomes
  // {5,0} and {3,9} becomes {3,2}.
  r.location = std::min(r.location, len);
  r.length = std::min(r.length, len - r.location);
  selection_ = r;
}

std::string EditableText::substring(TextRange r) const {
  // The conversion is monotonic and stops at the text's size, so a is never past b and substr
  // stays in range.
  size_t a = utf8OffsetOfUtf16(text_, r.location), b = utf8OffsetOfUtf16(text_, r.location + r.length);
  return text_.substr(a, b - a);
}

void EditableText::replace(TextRange r, const std::string& s) {
  size_t a = utf8OffsetOfUtf16(text_, r.location), b = utf8OffsetOfUtf16(text_, r.location + r.length);
  text_.replace(a, b - a, s);
  // The caret moves past the replacement by its UTF-16 length. An empty replacement is a deletion
  // and leaves the caret at the range start.
  setSelectedRange({r.location + utf16Length(s), 0});
}

std::optional<TextRange> EditableText::rangeForDeleteBackward() const {
  // A selection is deleted as a whole. A caret at 0 has nothing before it, so nullopt is returned
  // and callers make no change.
  if (selection_.length > 0) return selection_;
  if (selection_.location == 0) return std::nullopt;
  // One character: two units for a character outside the basic plane.
  size_t units = 0, start = 0;
  // Walks whole characters up to the caret, remembering where the last one began. For "a😀" with
  // the caret at 3, 'a' gives start 0 and units 1, then the emoji gives start 1 and units 3, so
  // the result is {1,2}, both surrogate units.
  for (size_t i = 0; i < text_.size() && units < selection_.location;) {
    size_t n = std::min(sequenceLength(static_cast<unsigned char>(text_[i])), text_.size() - i);
    start = units;
    units += n == 4 ? 2 : 1;
    i += n;
  }
  return TextRange{start, selection_.location - start};
}

// --- TextField

TextField::TextField(const Rect& frame) : Control(frame) {}

TextField::~TextField() {
  // A dying field sends no delegate calls or actions; the keyboard still goes away.
  if (isFirstResponder()) {
    abandonFirstResponder();
    Keyboard::shared().inputEnded();
  }
}

void TextField::setText(const std::string& text) {
  edit_.setText(text);
  setNeedsDisplay();
}

void TextField::setPlaceholder(const std::string& p) {
  placeholder_ = p;
  setNeedsDisplay();
}

void TextField::setFont(const Font& f) {
  font_ = f;
  setNeedsDisplay();
}

void TextField::setTextColor(const Color& c) {
  textColor_ = c;
  setNeedsDisplay();
}

void TextField::setTextAlignment(TextAlignment a) {
  alignment_ = a;
  setNeedsDisplay();
}

void TextField::setBorderStyle(TextBorderStyle s) {
  border_ = s;
  setNeedsDisplay();
}

void TextField::setSelectedRange(TextRange r) {
  edit_.setSelectedRange(r);
  setNeedsDisplay();
}

bool TextField::canBecomeFirstResponder() const {
  if (!isEnabled()) return false;
  // The const_cast exists because the delegate hook takes a non-const field. With no delegate, an
  // enabled field may always begin editing.
  return !delegate_ || delegate_->textFieldShouldBeginEditing(const_cast<TextField&>(*this));
}

bool TextField::canResignFirstResponder() const {
  // With no delegate the field always lets go; otherwise textFieldShouldEndEditing decides.
  return !delegate_ || delegate_->textFieldShouldEndEditing(const_cast<TextField&>(*this));
}

void TextField::didBecomeFirstResponder() {
  // The redraw matters because drawRect paints the caret only while the field is first responder.
  Keyboard::shared().inputBegan();
  if (delegate_) delegate_->textFieldDidBeginEditing(*this);
  sendActionsForControlEvents(ControlEventEditingDidBegin);
  setNeedsDisplay();
}

void TextField::didResignFirstResponder() {
  // The redraw here removes the caret.
  Keyboard::shared().inputEnded();
  if (delegate_) delegate_->textFieldDidEndEditing(*this);
  sendActionsForControlEvents(ControlEventEditingDidEnd);
  setNeedsDisplay();
}

void TextField::endTracking(const Touch&, const Event&) {
  // Only a touch that ends inside the field starts editing.
  if (isTouchInside()) becomeFirstResponder();
}

void TextField::change(TextRange range, const std::string& replacement) {
  // A refusing delegate cancels everything: no text change, redraw, action or notification. The
  // text is replaced before targets and observers run, so they read the new text.
  if (delegate_ && !delegate_->shouldChangeCharactersInRange(*this, range, replacement)) return;
  edit_.replace(range, replacement);
  setNeedsDisplay();
  sendActionsForControlEvents(ControlEventEditingChanged);
  NotificationCenter::defaultCenter().post(kTextFieldTextDidChange, this);
}

void TextField::insertText(const std::string& text) {
  // One line: line breaks end editing instead.
  if (text == "\n" || text == "\r") {
    // The line break is never inserted into the text.
    returnPressed();
    return;
  }
  // Typed text replaces the selection, or is inserted at the caret when the selection is empty.
  change(edit_.selectedRange(), text);
}

void TextField::deleteBackward() {
  // When nothing can be deleted, change is not called, so the delegate is not asked either.
  if (auto r = edit_.rangeForDeleteBackward()) change(*r, "");
}

void TextField::returnPressed() {
  if (delegate_ && !delegate_->textFieldShouldReturn(*this)) return;
  // Nothing here resigns first responder; the method only sends this action.
  sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
}

void TextField::drawRect(GraphicsContext& g, const Rect&) {
  Rect b = bounds();
  if (border_ == TextBorderStyle::RoundedRect) {
    g.setFillColor(Color::white());
    g.fillRoundedRect(b, 6);
    g.setStrokeColor(Color::gray());
    g.setLineWidth(1);
    // Insetting by half a point keeps the whole 1-point stroke inside the bounds.
    g.strokeRoundedRect(b.insetBy(0.5, 0.5), 6);
  } else if (border_ == TextBorderStyle::Line) {
    g.setStrokeColor(Color::black());
    g.setLineWidth(1);
    g.strokeRect(b.insetBy(0.5, 0.5));
  }
  // With a border, text is kept 7 points from each side. The line box is one font line high and is
  // centred vertically.
  Rect area = b.insetBy(border_ == TextBorderStyle::None ? 0 : 7, 0);
  double lineH = font_.lineHeight();
  Rect line(area.x(), b.midY() - lineH / 2, area.width(), lineH);
  TextStyle style;
  style.font = font_;
  style.alignment = alignment_;
  style.numberOfLines = 1;
  style.lineBreakMode = LineBreakMode::Clip;
  bool empty = edit_.text().empty();
  // With an empty placeholder, the empty text is drawn instead.
  if (empty && !placeholder_.empty())
    g.drawText(placeholder_, line, style, Color::white(0.7));
  else
    g.drawText(edit_.text(), line, style, textColor_);
  if (isFirstResponder()) {
    // The caret after the text before it (left-aligned text).
    std::string before = edit_.substring({0, edit_.selectedRange().location});
    double x = area.x() + measureText(before, font_).width;
    g.setFillColor(Color::fromBytes(66, 107, 242));
    // The 2-point caret is pinned inside the text area: if area.maxX() is 200 and the text before
    // the caret is 250 wide, it is drawn at 198.
    g.fillRect(Rect(std::min(x, area.maxX() - 2), line.y(), 2, lineH));
  }
}

// --- TextView

TextView::TextView(const Rect& frame) : View(frame) { setBackgroundColor(Color::white()); }

TextView::~TextView() {
  // A dying field sends no delegate calls or actions; the keyboard still goes away.
  if (isFirstResponder()) {
    abandonFirstResponder();
    Keyboard::shared().inputEnded();
  }
}

void TextView::setText(const std::string& text) {
  edit_.setText(text);
  setNeedsDisplay();
}

void TextView::setFont(const Font& f) {
  font_ = f;
  setNeedsDisplay();
}

void TextView::setTextColor(const Color& c) {
  textColor_ = c;
  setNeedsDisplay();
}

void TextView::setSelectedRange(TextRange r) {
  edit_.setSelectedRange(r);
  // Unlike TextField, every selection change reaches the delegate, including changes made in code.
  if (delegate_) delegate_->textViewDidChangeSelection(*this);
  setNeedsDisplay();
}

bool TextView::canBecomeFirstResponder() const {
  // Unlike TextField, this checks editable_ rather than isEnabled().
  if (!editable_) return false;
  return !delegate_ || delegate_->textViewShouldBeginEditing(const_cast<TextView&>(*this));
}

void TextView::didBecomeFirstResponder() {
  Keyboard::shared().inputBegan();
  if (delegate_) delegate_->textViewDidBeginEditing(*this);
  setNeedsDisplay();
}

void TextView::didResignFirstResponder() {
  Keyboard::shared().inputEnded();
  if (delegate_) delegate_->textViewDidEndEditing(*this);
  setNeedsDisplay();
}

void TextView::touchesEnded(const TouchList& touches, const Event& event) {
  // Only the first touch is checked. A release inside the bounds starts editing and is not passed
  // on.
  Point p = touches.front()->locationInView(this);
  if (bounds().contains(p)) becomeFirstResponder();
  else View::touchesEnded(touches, event);
}

void TextView::change(TextRange range, const std::string& replacement) {
  // Same veto as TextField::change; on success the delegate gets textViewDidChange instead of a
  // control action.
  if (delegate_ && !delegate_->shouldChangeTextInRange(*this, range, replacement)) return;
  edit_.replace(range, replacement);
  setNeedsDisplay();
  if (delegate_) delegate_->textViewDidChange(*this);
  NotificationCenter::defaultCenter().post(kTextViewTextDidChange, this);
}

// Line breaks are inserted as text here, so the "\n" from returnPressed joins the text.
void TextView::insertText(const std::string& text) { change(edit_.selectedRange(), text); }

void TextView::deleteBackward() {
  if (auto r = edit_.rangeForDeleteBackward()) change(*r, "");
}

void TextView::drawRect(GraphicsContext& g, const Rect&) {
  TextStyle style;
  style.font = font_;
  // Text wraps inside bounds inset 8 points on every side. No caret or placeholder is drawn.
  Rect area = bounds().insetBy(8, 8);
  g.drawText(edit_.text(), area, style, textColor_);
}

}  // namespace kit
