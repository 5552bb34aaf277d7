// Editable text: a one-line text field (a control) and a multi-line text view. Typing
// goes to the first responder (Keyboard::typeText): the typed text replaces the
// selected range, after the delegate agreed, and the caret follows it. Ranges count
// UTF-16 code units, as the platform's text ranges do. A tap makes the field the first
// responder, which shows the keyboard.
#pragma once

#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextLayout.h"

namespace kit {

struct TextRange {
  size_t location = 0, length = 0;
  bool operator==(const TextRange&) const = default;
};

// UTF-16 length of UTF-8 text, and the byte offset of a UTF-16 position in it.
size_t utf16Length(const std::string& text);
size_t utf8OffsetOfUtf16(const std::string& text, size_t utf16Index);

// The text, its selection and the edits both views share.
class EditableText {
 public:
  const std::string& text() const { return text_; }
  void setText(const std::string& text);  // caret to the end
  TextRange selectedRange() const { return selection_; }
  void setSelectedRange(TextRange range);  // clamped to the text
  // Replaces `range` and puts the caret after the new text.
  void replace(TextRange range, const std::string& replacement);
  // The range a backspace deletes: the selection, else the character before the caret.
  std::optional<TextRange> rangeForDeleteBackward() const;
  std::string substring(TextRange range) const;

 private:
  std::string text_;
  TextRange selection_;
};

class TextField;

class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
  virtual void textFieldDidBeginEditing(TextField&) {}
  virtual bool textFieldShouldEndEditing(TextField&) { return true; }
  virtual void textFieldDidEndEditing(TextField&) {}
  virtual bool shouldChangeCharactersInRange(TextField&, TextRange range, const std::string& replacement) {
    return true;
  }
  virtual bool textFieldShouldReturn(TextField&) { return true; }
};

enum class TextBorderStyle { None, Line, RoundedRect };

class TextField : public Control, public TextInput {
 public:
  explicit TextField(const Rect& frame = {});
  ~TextField() override;

  const std::string& text() const { return edit_.text(); }
  void setText(const std::string& text);  // no delegate calls
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(const std::string& p);
  const Font& font() const { return font_; }
  void setFont(const Font& f);
  void setTextColor(const Color& c);
  void setTextAlignment(TextAlignment a);
  void setBorderStyle(TextBorderStyle s);
  TextRange selectedRange() const { return edit_.selectedRange(); }
  void setSelectedRange(TextRange r);
  bool isEditing() const { return isFirstResponder(); }
  TextFieldDelegate* delegate() const { return delegate_; }
  void setDelegate(TextFieldDelegate* d) { delegate_ = d; }  // not owned

  // Typing (TextInput): each change asks the delegate first, then sends
  // ControlEventEditingChanged and kTextFieldTextDidChange.
  void insertText(const std::string& text) override;
  void deleteBackward() override;
  void returnPressed() override;

  bool canBecomeFirstResponder() const override;
  bool canResignFirstResponder() const override;
  void endTracking(const Touch& touch, const Event& event) override;
  void drawRect(GraphicsContext& context, const Rect& rect) override;

 protected:
  void didBecomeFirstResponder() override;
  void didResignFirstResponder() override;

 private:
  void change(TextRange range, const std::string& replacement);
  EditableText edit_;
  std::string placeholder_;
  Font font_ = Font::systemFont(17);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Left;
  TextBorderStyle border_ = TextBorderStyle::None;
  TextFieldDelegate* delegate_ = nullptr;
};

class TextView;

class TextViewDelegate {
 public:
  virtual ~TextViewDelegate() = default;
  virtual bool textViewShouldBeginEditing(TextView&) { return true; }
  virtual void textViewDidBeginEditing(TextView&) {}
  virtual void textViewDidEndEditing(TextView&) {}
  virtual bool shouldChangeTextInRange(TextView&, TextRange range, const std::string& replacement) {
    return true;
  }
  virtual void textViewDidChange(TextView&) {}
  virtual void textViewDidChangeSelection(TextView&) {}
};

class TextView : public View, public TextInput {
 public:
  explicit TextView(const Rect& frame = {});
  ~TextView() override;

  const std::string& text() const { return edit_.text(); }
  void setText(const std::string& text);  // no delegate calls
  const Font& font() const { return font_; }
  void setFont(const Font& f);
  void setTextColor(const Color& c);
  bool isEditable() const { return editable_; }
  void setEditable(bool on) { editable_ = on; }
  TextRange selectedRange() const { return edit_.selectedRange(); }
  void setSelectedRange(TextRange r);
  TextViewDelegate* delegate() const { return delegate_; }
  void setDelegate(TextViewDelegate* d) { delegate_ = d; }  // not owned

  // Return types a line break.
  void insertText(const std::string& text) override;
  void deleteBackward() override;
  void returnPressed() override { insertText("\n"); }

  bool canBecomeFirstResponder() const override;
  void touchesEnded(const TouchList& touches, const Event& event) override;
  void drawRect(GraphicsContext& context, const Rect& rect) override;

 protected:
  void didBecomeFirstResponder() override;
  void didResignFirstResponder() override;

 private:
  void change(TextRange range, const std::string& replacement);
  EditableText edit_;
  Font font_ = Font::systemFont(17);
  Color textColor_ = Color::black();
  bool editable_ = true;
  TextViewDelegate* delegate_ = nullptr;
};

}  // namespace kit
