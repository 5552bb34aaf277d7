// The product website in the in-app browser: the website's address with the device
// language, the localised host name as the title, back, forward and reload in the
// bottom bar. Store links the user taps go to the desktop; the page stays.
#pragma once

#include <string>

#include "app/frame/QVWebPageViewController.h"

class SettingWebSite : public QVWebPageViewController {
 public:
  // The attention type that selects the product website.
  static constexpr int kProductWebsite = 2;
  static constexpr const char* kWebsiteURLKey = "ProductWebsiteURL";
  static constexpr const char* kWebsiteHostKey = "ProductWebsiteHost";

  int attentionType() const { return attentionType_; }
  void setAttentionType(int type);
  // "<website>?lang=<first preferred language>"
  static std::string websiteAddress();
  // Loads an address into the web view.
  void loadRequest(const std::string& address) { loadUrl(address); }

  void viewDidLoad() override;

 private:
  int attentionType_ = 0;
};
