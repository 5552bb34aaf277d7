/*
 * Drives the feedback form through a navigation controller, the shared keyboard and a backend
 * double. Each test pushes a fresh form, types into its contact and comment fields and presses
 * send. It then checks the send button state, the encoded request body, the toasts, the statistics
 * record and whether the form pops itself. The keyboard is reset on both set-up and tear-down so
 * focus and typed text do not carry from one test to the next.
 */
#include <gtest/gtest.h>

#include "app/base/QVDevice.h"
#include "app/frame/QVLabelButton.h"
#include "app/frame/QVProgressView.h"
#include "app/frame/QVSquareTips.h"
#include "app/settings/pages/QVFeedbackViewController.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "tests/app/settings/screens/ScreensFixture.h"
#include "tests/support/Waits.h"

using namespace screens_test;
using Host = kit_test::BackendDouble::Host;

namespace {

class FeedbackFormTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    kit::Keyboard::shared().reset();
    root = std::make_shared<kit::ViewController>();
    nav = std::make_shared<kit::NavigationController>(root);
    nav->setNavigationBarHidden(true);  // the program's screens draw their own bars
    window->addSubview(nav->view());
  }
  void TearDown() override {
    nav->view()->removeFromSuperview();
    form.reset();
    nav.reset();
    kit::Keyboard::shared().reset();
    ScreensTest::TearDown();
  }
  void open() {
    form = std::make_shared<QVFeedbackViewController>();
    nav->pushViewController(form, false);
    window->layoutIfNeeded();
    // Opening takes 0.3 s to settle. After it the contact field holds the keyboard.
    advance(0.3);
  }
  // Focuses the contact field first and the comment last, so the comment keeps the keyboard. Empty
  // strings are skipped rather than typed.
  void fill(const std::string& contact, const std::string& comment) {
    form->contact()->becomeFirstResponder();
    if (!contact.empty()) kit::Keyboard::typeText(contact);
    form->comment()->becomeFirstResponder();
    if (!comment.empty()) kit::Keyboard::typeText(comment);
  }
  bool sendEnabled() const { return form->navigationbar()->sendEnabled(); }
  void send() { tapView(form->navigationbar()->btnSend()); }
  // Waits until the form handled the reply (its spinner stopped).
  [[nodiscard]] bool replied() {
    // A hidden spinner is taken as a sign that the reply has been handled.
    return kit_test::waitUntil([&] { return form->progress()->isHidden(); });
  }
  // Only direct subviews of the form are searched for toasts.
  std::vector<int> tipStyles() const {
    std::vector<int> styles;
    for (auto& v : form->view()->subviews())
      if (auto tip = std::dynamic_pointer_cast<QVSquareTips>(v)) styles.push_back(tip->style());
    return styles;
  }

  std::shared_ptr<kit::ViewController> root;
  std::shared_ptr<kit::NavigationController> nav;
  std::shared_ptr<QVFeedbackViewController> form;
};

TEST_F(FeedbackFormTest, SendFollowsTheComment) {
  open();
  EXPECT_FALSE(sendEnabled());
  EXPECT_TRUE(form->contact()->isFirstResponder());  // the last to ask for the keyboard
  form->contact()->becomeFirstResponder();
  kit::Keyboard::typeText("x");
  EXPECT_FALSE(sendEnabled());  // the contact alone does not count
  form->comment()->becomeFirstResponder();
  kit::Keyboard::typeText("好");
  EXPECT_TRUE(sendEnabled());
  kit::Keyboard::deleteBackward();
  EXPECT_FALSE(sendEnabled());
}

TEST_F(FeedbackFormTest, BodiesAsTheBackendSeesThem) {
  struct Case {
    std::string contact, comment, start;
  };
  // Each field is percent-encoded, with space as %20 and only ~ - . _ left as they are, so "a b&c"
  // becomes "a%20b%26c". An empty contact still keeps its label line. The device info follows the
  // comment line.
  const std::vector<Case> cases = {
      {"a b&c", "好 ok", "suggest=contact: a%20b%26c\ncomment: %E5%A5%BD%20ok\n"},
      {"", "hi", "suggest=contact: \ncomment: hi\n"},
      {"me@x.cn", "!*'();:@&=+$,/?%#[]~-._", "suggest=contact: me%40x.cn\ncomment: %21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D~-._\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.comment);
    backend->clearRequests();
    open();
    fill(c.contact, c.comment);
    send();
    // While the request is out, send is disabled and the spinner shows.
    EXPECT_FALSE(sendEnabled());
    EXPECT_FALSE(form->progress()->isHidden());
    ASSERT_TRUE(replied());
    auto seen = backend->requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].understood);
    EXPECT_EQ(seen[0].host, Host::Production);
    EXPECT_EQ(seen[0].request.path, "/feedback");
    // The body goes out uncompressed, so its text can be compared directly.
    EXPECT_FALSE(seen[0].request.header("Content-Encoding"));
    EXPECT_EQ(seen[0].request.bodyText(), c.start + QVDevice::info());
    advance(2);  // the thanks fade out and the form goes
    EXPECT_EQ(nav->viewControllers().size(), 1u);
  }
}

TEST_F(FeedbackFormTest, SuccessThanksRecordsAndCloses) {
  open();
  fill("", "很好用");
  send();
  ASSERT_TRUE(replied());
  // Success shows toast 7, locks the bar, writes record 42 as "1", and pops the form once the
  // toast fades.
  EXPECT_EQ(tipStyles(), std::vector<int>{7});
  EXPECT_FALSE(form->navigationbar()->isUserInteractionEnabled());
  EXPECT_EQ(recordIds(), std::vector<int>{42});
  EXPECT_EQ(lastValueOf(42), "1");
  EXPECT_EQ(nav->viewControllers().size(), 2u);
  advance(2);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(FeedbackFormTest, AFailureKeepsTheTexts) {
  // A refused connection and a 503 reply must end the same way: toast 3, both texts kept, send
  // enabled again, and no record.
  for (bool refuse : {true, false}) {
    SCOPED_TRACE(refuse);
    if (refuse) {
      backend->refuseConnections();
    } else {
      backend->setFeedbackReply(kit_test::Reply::withStatus(503));
    }
    open();
    fill("me", "再试一次");
    send();
    ASSERT_TRUE(replied());
    EXPECT_EQ(tipStyles(), std::vector<int>{3});
    advance(2);
    EXPECT_TRUE(tipStyles().empty());
    EXPECT_TRUE(form->navigationbar()->isUserInteractionEnabled());
    EXPECT_EQ(form->comment()->text(), "再试一次");
    EXPECT_EQ(form->contact()->text(), "me");
    EXPECT_TRUE(sendEnabled());
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_TRUE(recordIds().empty());
    nav->popViewControllerAnimated(false);
    // Restored here so the next pass, and the next test, start with a working backend.
    backend->acceptConnections();
  }
}

TEST_F(FeedbackFormTest, BackInFlightClosesAtOnceAndDropsTheReply) {
  // The reply is delayed 2 s so the back tap surely lands while the request is in flight.
  backend->setFeedbackReply(kit_test::Reply::delayed(2.0));  // past any stall of a loaded machine
  open();
  fill("", "走了");
  send();
  std::weak_ptr<QVFeedbackViewController> weak = form;
  auto* formView = form->view().get();
  tapView(form->navigationbar()->btnBack());
  EXPECT_TRUE(form->canceled());
  // Going back at once writes record 42 as "0", before any reply.
  EXPECT_EQ(lastValueOf(42), "0");
  // The test drops its own reference so that only the form's pending request can keep it alive.
  form.reset();
  advance(1);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_TRUE(weak.lock());  // kept until the reply is handled
  ASSERT_TRUE(backend->waitForRequests(1));
  ASSERT_TRUE(kit_test::waitUntil([&] { return weak.expired(); }));
  (void)formView;
  // The reply that arrives later adds no second record.
  EXPECT_EQ(recordIds(), std::vector<int>{42});
}

TEST_F(FeedbackFormTest, TheKeyboardLiftsTheContactField) {
  useScreenHeight(480);
  open();
  advance(kit::Keyboard::kAnimationDuration);
  // On a 480 screen with the keyboard up, the comment spans 64 to 208 and the contact sits 10
  // below it, from 218 to 254.
  EXPECT_EQ(form->contact()->frame(), kit::Rect(12, 218, 296, 36));
  EXPECT_EQ(form->comment()->frame().y(), 64);
  EXPECT_EQ(form->comment()->frame().maxY(), 208);
  kit::Rect both = form->comment()->frame().united(form->contact()->frame());
  // The spinner is centred on both fields together: x 12 + 296 / 2 = 160, y (64 + 254) / 2 = 159.
  EXPECT_EQ(form->progress()->center(), both.center());
}

TEST_F(FeedbackFormTest, Screenshots) {
  for (int mode : {0, 1}) {
    useSkin(mode);
    open();
    // The comment is typed first, and then the keyboard is moved to the contact field so the
    // picture shows the lifted layout.
    fill("", "拍夜景的时候希望能更清楚一些，另外滤镜很好看！");
    form->contact()->becomeFirstResponder();
    advance(kit::Keyboard::kAnimationDuration);
    saveScreenshot("feedback_" + skinName(mode) + ".png");
    nav->popViewControllerAnimated(false);
  }
  expectEveryBundleImageFound();
}

}  // namespace
