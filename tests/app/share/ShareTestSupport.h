// What the share services' tests have in common: recorders of what a login and a compose
// screen's opener hear, a sample photograph, and a fixture on the skin's key window with a
// navigation stack for compose screens, login-form filling, screenshots and waits on the
// main loop (the doubles answer on real threads).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/base/Statistics.h"
#include "app/frame/QVLabelButton.h"
#include "app/share/ShareLoginBase.h"
#include "app/share/SharePublishBase.h"
#include "app/share/ShareServices.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/Image.h"
#include "platform/media/ImageCodec.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TextField.h"
#include "platform/web/WebView.h"
#include "tests/app/frame/skin/SkinTestSupport.h"

namespace share_test {

class LoginRecorder : public ShareLoginDelegate {
 public:
  std::vector<std::string> events;
  void shareDidLogin(ShareLoginBase&) override { events.push_back("login"); }
  void shareDidNotLogin(ShareLoginBase&) override { events.push_back("not login"); }
  void shareDidNotNetWork(ShareLoginBase&) override { events.push_back("no network"); }
  void shareDidLoginTimeOut(ShareLoginBase&) override { events.push_back("time-out"); }
  void shareDidLoginErr(ShareLoginBase&) override { events.push_back("login error"); }
  void shareDidLogout(ShareLoginBase&) override { events.push_back("logout"); }
};

class Opener : public SharePublishBaseDelegate {
 public:
  std::vector<std::string> calls;
  void SharePublishSuccess(SharePublishBase&) override { calls.push_back("success"); }
  void SharePublishCancel(SharePublishBase&) override { calls.push_back("cancel"); }
  void SharePublishWrongToken(SharePublishBase&) override { calls.push_back("wrongToken"); }
};

// A smooth colour gradient of `width` x `height` pixels: something to post and to see.
inline kit::Image samplePhoto(int width, int height) {
  std::vector<uint8_t> px(size_t(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &px[(size_t(y) * width + x) * 4];
      p[0] = uint8_t(60 + 170 * x / width);
      p[1] = uint8_t(140 + 90 * y / height);
      p[2] = uint8_t(200 - 100 * x / width);
      p[3] = 255;
    }
  return kit::Image::fromRGBA(std::move(px), width, height);
}

// The share fixture over any skin fixture `Base` (the friends and Renren fixtures bring
// their doubles): a navigation stack for compose screens, pushing and publishing them,
// login-form filling, screenshots and waits on the main loop.
template <class Base>
class ShareTestOn : public Base {
 protected:
  // A navigation stack in the key window, for compose screens.
  void makeStack() {
    root = std::make_shared<kit::ViewController>();
    nav = std::make_shared<kit::NavigationController>(root);
    nav->setNavigationBarHidden(true);
    this->window->addSubview(nav->view());
  }
  // The same as the window's root view controller, as the running program has it.
  void makeRootStack() {
    root = std::make_shared<kit::ViewController>();
    nav = std::make_shared<kit::NavigationController>(root);
    nav->setNavigationBarHidden(true);
    this->window->setRootViewController(nav);
  }
  // Takes the stack away and lets the main loop finish what its screens left queued (a
  // fixture calls it in its TearDown before its doubles go).
  void dropStack() {
    if (nav && this->window->rootViewController() == nav.get()) this->window->setRootViewController(nullptr);
    else if (nav) nav->view()->removeFromSuperview();
    nav.reset();
    root.reset();
    kit::RunLoop::main().runUntilIdle();
  }
  // Pushes `screen` on the stack and lets it settle (a compose screen's keyboard up and
  // its layout done).
  void push(const std::shared_ptr<kit::ViewController>& screen) {
    nav->pushViewController(screen, false);
    this->window->layoutIfNeeded();
    this->advance(0.3);
  }
  // The same for the compose screen `screen`, which reports to `opener`.
  void pushScreen(const std::shared_ptr<SharePublishBase>& screen, SharePublishBaseDelegate& opener) {
    screen->setDelegate(&opener);
    push(screen);
  }
  // "分享" on a compose screen.
  static void tapPublish(SharePublishBase& screen) {
    screen.btnPublish()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
  }
  // Until the compose screen's post has ended.
  static bool waitUntilSent(SharePublishBase& screen) {
    return kit::RunLoop::main().runUntil([&] { return !screen.isSharing(); });
  }
  bool isOnTop(const kit::ViewController& screen) const { return nav->topViewController() == &screen; }
  // How many views of kind T stand directly on the window.
  template <class T>
  size_t countOnWindow() const {
    size_t n = 0;
    for (auto& v : this->window->subviews()) n += dynamic_cast<T*>(v.get()) != nullptr;
    return n;
  }
  // The share statistics lines taken so far.
  static std::vector<std::string> shareLines() {
    std::vector<std::string> out;
    for (auto& line : Statistics::instance().pendingLines())
      if (line.rfind("[18,", 0) == 0) out.push_back(line);
    return out;
  }
  // ",<service>,<success>]" of every share record.
  static std::vector<std::string> shareOutcomes() {
    std::vector<std::string> out;
    for (auto& line : shareLines())
      if (line.size() > 5) out.push_back(line.substr(line.size() - 5));
    return out;
  }
  static void useSkin(int mode) {
    if (QVSkinFactory::getCurrentSkinMode() != mode) QVSkinFactory::changeSkinMode(mode);
  }
  // Writes the screen at scale 2 beside the test binary (and into $QV_SCREENSHOT_DIR).
  static void screenshot(const std::string& file) {
    kit::Image shot = kit::screenshot(2);
    ASSERT_EQ(shot.pixelWidth(), 640);
    EXPECT_TRUE(kit::writeFileAtomic(file, kit::encodePNG(shot)));
    if (const char* dir = std::getenv("QV_SCREENSHOT_DIR"))
      kit::writeFileAtomic(kit::joinPath(dir, file), kit::encodePNG(shot), 0644);
  }
  template <class Done>
  static bool waitFor(Done done) {
    return kit::RunLoop::main().runUntil(done);
  }
  // A login page's form: `text` typed into the field `field`, then a tap on `button`.
  void submitForm(kit::WebView* web, const char* field, const std::string& text, const char* button) {
    ASSERT_NE(web, nullptr);
    auto* input = dynamic_cast<kit::TextField*>(web->viewForElement(field));
    ASSERT_NE(input, nullptr);
    input->setText(text);
    kit::View* go = web->viewForElement(button);
    ASSERT_NE(go, nullptr);
    this->tap(go->convertPointToView(go->bounds().center(), this->window.get()));
  }

  std::shared_ptr<kit::NavigationController> nav;
  std::shared_ptr<kit::ViewController> root;  // the bottom of the stack
};

class ShareTest : public ShareTestOn<SkinTest> {};

// A service's share tests on its loopback double `Fake`: fresh statistics and keyboard,
// the stack as the program has it, the service's login and compose screen (`Screen`) and
// what they tell; at the end the screen and the login go before the stack and the double.
template <class Fake, class Screen>
class ServiceShareTest : public ShareTest {
 protected:
  void SetUp() override {
    ShareTest::SetUp();
    Statistics::resetForTesting();
    kit::Keyboard::shared().reset();
    resetService();
    fake = std::make_unique<Fake>();
    pointInfoAtDouble();
    makeRootStack();
  }
  void TearDown() override {
    screen.reset();
    login.reset();
    ShareServices::resetForTesting();
    resetService();
    dropStack();
    kit::Keyboard::shared().reset();
    kit::HttpClient::setSimulatesNoConnection(false);
    fake.reset();
    Statistics::resetForTesting();
    kit::Bundle::reload();
    ShareTest::TearDown();
  }
  // What the service keeps between tests, reset at both ends.
  virtual void resetService() {}
  // Points the service's Info settings at the double.
  virtual void pointInfoAtDouble() = 0;
  const typename Fake::Account& account() const { return fake->account(); }

  std::unique_ptr<Fake> fake;
  std::shared_ptr<Screen> screen;
  std::shared_ptr<ShareLoginBase> login;
  LoginRecorder heard;
  Opener opener;
};

}  // namespace share_test
