// The views a web page shows for its form controls: text and password fields, text
// areas, buttons (submit, reset, plain), check boxes and radio buttons, and the chosen
// option of a list. Each view keeps its element's value in step with what the user does.
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/View.h"

namespace kit {

class HtmlNode;

namespace WebFormControls {

struct Actions {
  // A submit button was pressed: its form (null when outside any) and the button.
  std::function<void(HtmlNode* form, HtmlNode* submitter)> submit;
};

// The view for an <input>, <button>, <select> or <textarea>; null for none.
std::shared_ptr<View> make(HtmlNode& element, bool multiline, Actions actions);
// Fields take the width of the page; buttons are as wide as their title.
bool isField(const HtmlNode& element);
// Shows the element's current value again.
void refresh(View& view, const HtmlNode& element);

}  // namespace WebFormControls

}  // namespace kit
