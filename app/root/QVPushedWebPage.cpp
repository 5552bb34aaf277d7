/*
 * Both paths load a blank page first, clearing the old page before it is hidden or replaced.
 */
#include "app/root/QVPushedWebPage.h"

void QVPushedWebPage::backToFather() {
  loadUrl("about:blank");
  view()->setHidden(true);
}

void QVPushedWebPage::showPage(const std::string& title, const std::string& address) {
  loadUrl("about:blank");
  view()->setHidden(false);
  setTitleString(title);
  setUrlString(address);
}
