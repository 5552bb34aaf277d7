// The web page a pushed notice leaves pending: the in-app browser screen laid over the
// whole window rather than pushed on a navigation stack. Leaving it blanks and hides it;
// it stays built for the next pushed page.
#pragma once

#include "app/frame/QVWebPageViewController.h"

class QVPushedWebPage : public QVWebPageViewController {
 public:
  void backToFather() override;
  // Shows the page titled `title` on `address`, blanking what it showed before.
  void showPage(const std::string& title, const std::string& address);
};
