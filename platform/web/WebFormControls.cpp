/*
 * Builds native controls for HTML form elements and keeps them in step with their HtmlNode. make
 * picks a view by element: a label for select, a text field for other fields (one that draws
 * bullets for passwords), a toggle button for checkboxes and radios, and a plain button otherwise.
 * Controls write user input straight back into the node through setValue and setChecked, and
 * submitting buttons call actions.submit with the enclosing form. refresh pushes a node's current
 * value or checked state into an existing view. Each handler captures a raw pointer to its node,
 * so the node must outlive the view.
 */
#include "platform/web/WebFormControls.h"

#include <cctype>

#include "platform/ui/Button.h"
#include "platform/web/HtmlDocument.h"
#include "platform/ui/Label.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextLayout.h"

namespace kit {

namespace WebFormControls {

namespace {

constexpr Color kBorder = Color::fromBytes(0xAA, 0xAA, 0xAA);
constexpr Color kButtonFill = Color::fromBytes(0xEE, 0xEE, 0xEE);
constexpr Color kText = Color::fromBytes(0x22, 0x22, 0x22);

// A missing type attribute gives the empty string.
std::string lowerType(const HtmlNode& e) {
  std::string t = e.attributeOr("type");
  for (auto& c : t) c = char(std::tolower(static_cast<unsigned char>(c)));
  return t;
}

bool isButtonInput(const std::string& type) {
  return type == "submit" || type == "button" || type == "reset" || type == "image";
}

bool isToggle(const std::string& type) { return type == "checkbox" || type == "radio"; }

// Counts UTF-8 characters by skipping continuation bytes of the form 10xxxxxx. "é1" is three bytes
// but two lead bytes, so it shows two bullets.
std::string bullets(const std::string& text) {
  std::string out;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) out += "\u2022";
  return out;
}

// A password field: typed like any field, drawn with a bullet for every character.
class SecureTextField : public TextField {
 public:
  using TextField::TextField;
  // Paints the whole field itself: a rounded box, then one clipped line inset 7 points on each
  // side and centred vertically.
  void drawRect(GraphicsContext& g, const Rect&) override {
    Rect b = bounds();
    g.setFillColor(Color::white());
    g.fillRoundedRect(b, 6);
    g.setStrokeColor(Color::gray());
    g.setLineWidth(1);
    // The half-point inset keeps the 1-point stroke inside the bounds.
    g.strokeRoundedRect(b.insetBy(0.5, 0.5), 6);
    TextStyle style;
    style.font = font();
    style.numberOfLines = 1;
    style.lineBreakMode = LineBreakMode::Clip;
    double lineH = font().lineHeight();
    Rect line(b.x() + 7, b.midY() - lineH / 2, b.width() - 14, lineH);
    bool empty = text().empty();
    // An empty field shows its placeholder in a dimmed colour instead of bullets.
    std::string shown = empty ? placeholder() : bullets(text());
    g.drawText(shown, line, style, empty ? Color::white(0.7) : kText);
    if (isFirstResponder()) {
      g.setFillColor(Color::fromBytes(66, 107, 242));
      // The caret sits at the start when empty, else after the measured width of the bullets.
      g.fillRect(Rect(line.x() + (empty ? 0 : measureText(shown, font()).width), line.y(), 2, lineH));
    }
  }
};

// Picks one of four symbols by radio versus checkbox and checked versus not.
std::string toggleTitle(const HtmlNode& e) {
  bool radio = lowerType(e) == "radio";
  return e.isChecked() ? (radio ? "\u25C9" : "\u2611") : (radio ? "\u25CB" : "\u2610");
}

std::string buttonTitle(const HtmlNode& e) {
  // A button element uses its text; an input uses its value attribute, else a default by type.
  if (e.tag() == "button") return collapseWhitespace(e.innerText());
  if (auto v = e.attribute("value")) return *v;
  std::string type = lowerType(e);
  return type == "reset" ? "Reset" : "Submit";
}

// A button element submits when it has no type or the type is submit. An input submits only for
// submit or image.
bool submits(const HtmlNode& e) {
  std::string type = lowerType(e);
  if (e.tag() == "button") return type.empty() || type == "submit";
  return type == "submit" || type == "image";
}

}  // namespace

// Text-like inputs, including an input with no type. Button and toggle types are excluded.
bool isField(const HtmlNode& e) {
  if (e.tag() == "textarea" || e.tag() == "select") return true;
  if (e.tag() != "input") return false;
  std::string type = lowerType(e);
  return !isButtonInput(type) && !isToggle(type);
}

std::shared_ptr<View> make(HtmlNode& e, bool multiline, Actions actions) {
  HtmlNode* node = &e;
  if (e.tag() == "select") {
    // The chosen option, shown; choosing another is not offered.
    auto label = std::make_shared<Label>();
    label->setText(" " + e.value() + " \u25BE");
    label->setFont(Font::systemFont(14));
    label->setTextColor(kText);
    label->setBorderWidth(1);
    label->setBorderColor(kBorder);
    return label;
  }
  if (isField(e)) {
    // Only type password gets the bullet-drawing field.
    std::shared_ptr<TextField> field = lowerType(e) == "password" ? std::make_shared<SecureTextField>()
                                                                  : std::make_shared<TextField>();
    field->setBorderStyle(TextBorderStyle::RoundedRect);
    field->setFont(Font::systemFont(14));
    field->setTextColor(kText);
    field->setPlaceholder(e.attributeOr("placeholder"));
    // The initial text is the node's value: typed, or else from the markup.
    field->setText(e.value());
    // What the user types is the element's value.
    field->addTarget(nullptr, [node](Control& c, const Event*) { node->setValue(static_cast<TextField&>(c).text()); },
                     ControlEventEditingChanged);
    (void)multiline;
    return field;
  }

  auto button = std::make_shared<Button>();
  button->setTitleColor(kText, ControlStateNormal);
  button->titleLabel()->setFont(Font::systemFont(14));
  if (isToggle(lowerType(e))) {
    button->setTitle(toggleTitle(e), ControlStateNormal);
    button->addTarget(nullptr, [node](Control& c, const Event*) {
      if (lowerType(*node) == "radio") {
        // One radio of a name per form is on.
        if (HtmlNode* form = node->closest("form"))
          for (auto* other : form->elementsByName(node->attributeOr("name")))
            if (other != node && lowerType(*other) == "radio") other->setChecked(false);
        // Tapping a radio that is already on leaves it on.
        node->setChecked(true);
      } else {
        node->setChecked(!node->isChecked());
      }
      // The title is redrawn from the node's state after the change.
      static_cast<Button&>(c).setTitle(toggleTitle(*node), ControlStateNormal);
    }, ControlEventTouchUpInside);
    return button;
  }
  button->setTitle(buttonTitle(e), ControlStateNormal);
  button->setBackgroundColor(kButtonFill);
  button->setBorderWidth(1);
  button->setBorderColor(kBorder);
  button->setCornerRadius(4);
  // Buttons that do not submit, such as reset or plain buttons, get no action.
  if (submits(e))
    button->addTarget(nullptr, [node, actions](Control&, const Event*) {
      // The form is null for a button outside any form, and nothing happens when no submit action
      // was given.
      if (actions.submit) actions.submit(node->closest("form"), node);
    }, ControlEventTouchUpInside);
  return button;
}

void refresh(View& view, const HtmlNode& e) {
  if (auto* field = dynamic_cast<TextField*>(&view)) {
    // The text is set only when it differs, so an unchanged value leaves the field's contents
    // alone.
    if (field->text() != e.value()) field->setText(e.value());
  } else if (auto* button = dynamic_cast<Button*>(&view); button && isToggle(lowerType(e))) {
    // Toggle buttons are retitled from the node's checked state.
    button->setTitle(toggleTitle(e), ControlStateNormal);
  }
}

}  // namespace WebFormControls

}  // namespace kit
