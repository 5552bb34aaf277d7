/*
 * Builds views for HTML form elements and keeps them in step with their nodes. Text inputs,
 * textareas and selects become a bordered FieldView whose label shows the value or the
 * placeholder; checkboxes and radios become glyph buttons that change the node's checked state on
 * tap; other inputs and button elements become plain buttons that call the submit action when they
 * submit. refresh updates a made view's text or glyph from the node's current state.
 */
#include "platform/ui/WebFormControls.h"

#include <cctype>

#include "platform/ui/Button.h"
#include "platform/ui/HtmlDocument.h"
#include "platform/ui/Label.h"

namespace kit {

namespace WebFormControls {

namespace {

constexpr Color kBorder = Color::fromBytes(0xAA, 0xAA, 0xAA);
constexpr Color kButtonFill = Color::fromBytes(0xEE, 0xEE, 0xEE);
constexpr Color kText = Color::fromBytes(0x22, 0x22, 0x22);
constexpr Color kPlaceholder = Color::fromBytes(0x99, 0x99, 0x99);

// Lowercased byte by byte, so "CheckBox" matches the checks below.
std::string lowerType(const HtmlNode& e) {
  std::string t = e.attributeOr("type");
  for (auto& c : t) c = char(std::tolower(static_cast<unsigned char>(c)));
  return t;
}

bool isButtonInput(const std::string& type) {
  return type == "submit" || type == "button" || type == "reset" || type == "image";
}

bool isToggle(const std::string& type) { return type == "checkbox" || type == "radio"; }

// One bullet per UTF-8 character: continuation bytes (10xxxxxx) are skipped, so the two bytes of
// "é" give one bullet.
std::string bullets(const std::string& text) {
  std::string out;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) out += "\u2022";
  return out;
}

// Text shown in a field: the value (as bullets for a password), else the placeholder.
void showFieldText(Label& label, const HtmlNode& e) {
  std::string value = e.value();
  if (value.empty()) {
    label.setText(e.attributeOr("placeholder"));
    label.setTextColor(kPlaceholder);
  } else {
    label.setText(lowerType(e) == "password" ? bullets(value) : value);
    label.setTextColor(kText);
  }
}

std::string toggleTitle(const HtmlNode& e) {
  bool radio = lowerType(e) == "radio";
  return e.isChecked() ? (radio ? "\u25C9" : "\u2611") : (radio ? "\u25CB" : "\u2610");
}

std::string buttonTitle(const HtmlNode& e) {
  if (e.tag() == "button") return collapseWhitespace(e.innerText());
  // A value attribute wins even when it is empty.
  if (auto v = e.attribute("value")) return *v;
  std::string type = lowerType(e);
  return type == "reset" ? "Reset" : "Submit";
}

bool submits(const HtmlNode& e) {
  std::string type = lowerType(e);
  // A button element with no type submits, matching HTML's default.
  if (e.tag() == "button") return type.empty() || type == "submit";
  return type == "submit" || type == "image";
}

class FieldView : public View {
 public:
  FieldView(const HtmlNode& e, bool multiline) : label_(std::make_shared<Label>()) {
    setBackgroundColor(Color::white());
    setBorderWidth(1);
    setBorderColor(kBorder);
    setCornerRadius(3);
    label_->setFont(Font::systemFont(14));
    label_->setNumberOfLines(multiline ? 0 : 1);
    addSubview(label_);
    showFieldText(*label_, e);
  }
  // Insets the label 6 on each side and 2 top and bottom; a 100 by 30 field gets an 88 by 26 label
  // at (6, 2).
  void layoutSubviews() override { label_->setFrame(Rect(6, 2, bounds().width() - 12, bounds().height() - 4)); }
  Label& label() { return *label_; }

 private:
  std::shared_ptr<Label> label_;
};

}  // namespace

// Any input type that is not a button or a toggle counts as a field, including unknown types and a
// missing type.
bool isField(const HtmlNode& e) {
  if (e.tag() == "textarea" || e.tag() == "select") return true;
  if (e.tag() != "input") return false;
  std::string type = lowerType(e);
  return !isButtonInput(type) && !isToggle(type);
}

std::shared_ptr<View> make(HtmlNode& e, bool multiline, Actions actions) {
  if (isField(e)) return std::make_shared<FieldView>(e, multiline);

  auto button = std::make_shared<Button>();
  button->setTitleColor(kText, ControlStateNormal);
  button->titleLabel()->setFont(Font::systemFont(14));
  // Handlers capture the node by address, so the node must outlive the button.
  HtmlNode* node = &e;
  if (isToggle(lowerType(e))) {
    button->setTitle(toggleTitle(e), ControlStateNormal);
    button->addTarget(nullptr, [node](Control& c, const Event*) {
      if (lowerType(*node) == "radio") {
        // One radio of a name per form is on.
        if (HtmlNode* form = node->closest("form"))
          for (auto* other : form->elementsByName(node->attributeOr("name")))
            if (other != node && lowerType(*other) == "radio") other->setChecked(false);
        node->setChecked(true);
      } else {
        // A checkbox flips on each tap, while a tapped radio always ends checked.
        node->setChecked(!node->isChecked());
      }
      static_cast<Button&>(c).setTitle(toggleTitle(*node), ControlStateNormal);
    }, ControlEventTouchUpInside);
    return button;
  }
  button->setTitle(buttonTitle(e), ControlStateNormal);
  button->setBackgroundColor(kButtonFill);
  button->setBorderWidth(1);
  button->setBorderColor(kBorder);
  button->setCornerRadius(4);
  // Reset and plain buttons get no action.
  if (submits(e))
    button->addTarget(nullptr, [node, actions](Control&, const Event*) {
      if (actions.submit) actions.submit(node->closest("form"), node);
    }, ControlEventTouchUpInside);
  return button;
}

void refresh(View& view, const HtmlNode& e) {
  if (auto* field = dynamic_cast<FieldView*>(&view)) {
    showFieldText(field->label(), e);
  } else if (auto* button = dynamic_cast<Button*>(&view); button && isToggle(lowerType(e))) {
    button->setTitle(toggleTitle(e), ControlStateNormal);
  }
}

}  // namespace WebFormControls

}  // namespace kit
