/*
 * Drives the microblog OpenApi client and its OAuth login against a fake server that records each
 * call's parameters. The API tests queue XML replies or answer through a handler. They then check
 * which requests went out and what the client made of the answers: friend-list paging and where it
 * stops, following an account, and reading the user's name. The authorize tests load the login
 * flow in a real web view and submit the form. They read the token fields from a redirect the
 * delegate refuses to load.
 */
#include <gtest/gtest.h>

#include "app/base/UserInfoOfFriends.h"
#include "app/harlune/OpenApi.h"
#include "app/harlune/OpenSdkOauth.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"
#include "tests/app/harlune/microblog/MicroblogFixture.h"

using kit_test::FakeMicroblog;
using kit_test::MicroblogCall;
using kit_test::MicroblogTest;
using kit_test::Reply;

namespace {

using Friends = std::vector<std::pair<std::string, std::string>>;

// Wraps a body as a successful reply with an XML content type.
Reply xml(const std::string& body) { return Reply::ok(body, "text/xml"); }

}  // namespace

class MicroblogApiTest : public MicroblogTest {
 protected:
  // Each test builds a new client from the fixture's account, so no client state carries over
  // between tests.
  std::unique_ptr<OpenApi> newApi() {
    return std::make_unique<OpenApi>(account().appKey, account().appSecret, account().token, "",
                                     account().openid, 0);
  }
  // Collects the startindex parameter of each recorded call in order, which shows how the client
  // paged.
  std::vector<std::string> startIndexes() {
    std::vector<std::string> out;
    for (auto& c : fake().calls()) out.push_back(c.params.at("startindex"));
    return out;
  }
  // Joins each friend as id/name for compact comparison.
  static std::vector<std::string> ids(const std::vector<std::shared_ptr<UserInfoOfFriends>>& list) {
    std::vector<std::string> out;
    for (auto& f : list) out.push_back(f->userId + "/" + f->userName);
    return out;
  }
};

// With reqnum 200 and a page count of 5, four requests go out at 0, 200, 400 and 600, although
// every reply says more follow. Four pages of three friends give 12. The 77 passed as start index
// still leaves the first request at 0.
TEST_F(MicroblogApiTest, FriendListPagesUntilThePageCount) {
  // Every page has more; each holds three friends named after its start.
  fake().onApi("friends/idollist_s", [](const MicroblogCall& c) {
    std::string s = c.params.at("startindex");
    return xml(FakeMicroblog::friendPage(0, 1, {{s + "a", "A" + s}, {s + "b", "B" + s}, {s + "c", "C" + s}}));
  });
  auto list = newApi()->getMyFriendNickListReqnumStartIndexInstallPageCount("xml", "200", "77", "0", 5);
  EXPECT_EQ(startIndexes(), (std::vector<std::string>{"0", "200", "400", "600"}));
  ASSERT_EQ(list.size(), 12u);
  EXPECT_EQ(ids(list)[0], "0a/A0");
  EXPECT_EQ(ids(list)[2], "0c/C0");
  EXPECT_EQ(ids(list)[11], "600c/C600");
  for (auto& c : fake().calls()) {
    EXPECT_EQ(c.params.at("reqnum"), "200");
    EXPECT_EQ(c.params.at("install"), "0");
    EXPECT_EQ(c.params.count("mode"), 0u);
  }
}

// A page count of 1 sends one request, and a hasnext of 0 stops paging. A page whose ret is not 0
// still adds its friend (1 + 1 = 2) and ends paging. Empty data gives no friends, and an info
// without a nick ends the scan after the entry before it.
TEST_F(MicroblogApiTest, FriendListStops) {
  struct Case {
    const char* what;
    int pageCount;
    std::vector<std::string> pages;  // replies in order
    std::vector<std::string> starts;
    size_t friends;
  } cases[] = {
      {"page count 1", 1, {FakeMicroblog::friendPage(0, 1, {{"a", "A"}})}, {"0"}, 1},
      {"no more", 5, {FakeMicroblog::friendPage(0, 0, {{"a", "A"}})}, {"0"}, 1},
      {"ret not 0 keeps what was read",
       5,
       {FakeMicroblog::friendPage(0, 1, {{"a", "A"}}), FakeMicroblog::friendPage(1, 1, {{"b", "B"}})},
       {"0", "200"},
       2},
      {"null data", 5, {FakeMicroblog::xmlReply(0, 0, "ok", "")}, {"0"}, 0},
      {"nick missing ends the scan", 1,
       {"<root><ret>0</ret><data><hasnext>0</hasnext><info><name>a</name><nick>A</nick></info>"
        "<info><name>b</name></info></data></root>"},
       {"0"}, 1},
  };
  for (auto& c : cases) {
    // Resetting the account clears the recorded calls between cases, so each start-index list
    // holds only this case's requests.
    useAccount({});
    for (auto& page : c.pages) fake().enqueueApiReply(xml(page));
    auto list = newApi()->getMyFriendNickListReqnumStartIndexInstallPageCount("xml", "200", "0", "0", c.pageCount);
    EXPECT_EQ(startIndexes(), c.starts) << c.what;
    EXPECT_EQ(list.size(), c.friends) << c.what;
  }
  // A failed request ends the list with nothing.
  useAccount({});
  fake().enqueueApiReply(Reply::withStatus(500));
  EXPECT_TRUE(newApi()->getMyFriendNickListReqnumStartIndexInstallPageCount("xml", "200", "0", "0", 5).empty());
}

// ret 0 counts as followed, and so does ret 4 with errcode 80103, while errcode 80104 does not. An
// HTTP 500 fails even with a success body. Every call sends the id as name.
TEST_F(MicroblogApiTest, AddFriendAndUserInfoReadTheXmlReply) {
  struct Case {
    Reply reply;
    bool followed;
  } cases[] = {
      {xml(FakeMicroblog::xmlReply(0, 0, "ok", "")), true},
      {xml(FakeMicroblog::xmlReply(4, 80103, "already", "")), true},
      {xml(FakeMicroblog::xmlReply(4, 80104, "error", "")), false},
      {Reply::withStatus(500, FakeMicroblog::xmlReply(0, 0, "ok", "")), false},
  };
  for (auto& c : cases) {
    fake().enqueueApiReply(c.reply);
    auto api = newApi();
    EXPECT_EQ(api->addFriendWithID("xml", "official"), c.followed);
    ASSERT_FALSE(fake().calls().empty());
    EXPECT_EQ(fake().calls().back().params.at("name"), "official");
  }
  // getUserInfo returns the name under data only from well-formed XML. Reversed tags, a JSON body
  // or a missing name give nothing.
  struct InfoCase {
    std::string reply;
    std::optional<std::string> name;
  } infoCases[] = {
      {"<root><data><name>me</name></data></root>", "me"},
      {"</name>x<name>", std::nullopt},
      {R"({"ret":3,"errcode":1,"data":{"name":"x"}})", std::nullopt},
      {"<root/>", std::nullopt},
  };
  for (auto& c : infoCases) {
    fake().enqueueApiReply(xml(c.reply));
    EXPECT_EQ(newApi()->getUserInfo("xml"), c.name) << c.reply;
  }
}

// The fixture is the web view's delegate and records every request it is asked about. It refuses
// any URL carrying access_token= or code=101, so the redirect is captured but not loaded. ended
// counts loads that either finished or failed.
class MicroblogAuthorizeTest : public MicroblogTest, public kit::WebViewDelegate {
 protected:
  void SetUp() override {
    MicroblogTest::SetUp();
    kit::Application::resetShared();
    window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    window->makeKeyAndVisible();
    web = std::make_shared<kit::WebView>(kit::Rect(0, 54, 320, 514));
    web->setDelegate(this);
    window->addSubview(web);
  }
  // The delegate is cleared before the web view is dropped, so no callback reaches the fixture
  // during teardown.
  void TearDown() override {
    web->setDelegate(nullptr);
    web.reset();
    window.reset();
    kit::Application::resetShared();
    MicroblogTest::TearDown();
  }
  bool webViewShouldStartLoad(kit::WebView&, const kit::HttpRequest& r, kit::WebNavigationType) override {
    asked.push_back(r);
    return r.url.find("access_token=") == std::string::npos && r.url.find("code=101") == std::string::npos;
  }
  void webViewDidFinishLoad(kit::WebView&) override { ++ended; }
  void webViewDidFailLoad(kit::WebView&, const kit::WebError&) override { ++ended; }
  // Runs the main run loop until count loads have ended and returns runUntil's result.
  bool waitForEnd(int count) {
    return kit::RunLoop::main().runUntil([&] { return ended >= count; });
  }
  // Types a user name into field u, then taps go with a touch that begins and ends at its center.
  // The point is first converted to window coordinates.
  void submit() {
    auto* user = dynamic_cast<kit::TextField*>(web->viewForElement("u"));
    ASSERT_NE(user, nullptr);
    user->setText("camfan");
    auto* go = web->viewForElement("go");
    ASSERT_NE(go, nullptr);
    kit::Point p = go->convertPointToView(go->bounds().center(), window.get());
    kit::Application::shared().sendTouches({{1, kit::TouchPhase::Began, p}});
    kit::Application::shared().sendTouches({{1, kit::TouchPhase::Ended, p}});
  }

  std::shared_ptr<kit::Window> window;
  std::shared_ptr<kit::WebView> web;
  std::vector<kit::HttpRequest> asked;
  int ended = 0;
};

// The first request must be the authorize page, with a 30-second timeout and exactly these five
// query parameters.
TEST_F(MicroblogAuthorizeTest, LoadsTheAuthorizePageAndTheRedirectCarriesTheToken) {
  OpenSdkOauth oauth(OpenSdkBase::getAppKey(), OpenSdkBase::getAppSecret());
  oauth.doWebViewAuthorize(*web);
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked[0].timeout, 30);
  auto url = kit::Url::parse(asked[0].url);
  ASSERT_TRUE(url);
  EXPECT_EQ(url->scheme, "https");
  EXPECT_EQ(url->host, account().host);
  EXPECT_EQ(url->path, "/cgi-bin/oauth2/authorize");
  std::map<std::string, std::string> params;
  for (auto& item : url->queryItems()) params[item.name] = item.value;
  EXPECT_EQ(params, (std::map<std::string, std::string>{{"appfrom", "ios"},
                                                        {"client_id", account().appKey},
                                                        {"redirect_uri", account().redirectUri},
                                                        {"response_type", "token"},
                                                        {"wap", "2"}}));
  // Waits for the page to load, then for the load the submitted form starts. rfind at position 0
  // checks that the redirect begins with the redirect URI, and getStringFromUrlNeedle reads the
  // value after each field name.
  ASSERT_TRUE(waitForEnd(1));
  submit();
  ASSERT_TRUE(waitForEnd(2));
  std::string redirect = asked.back().url;
  EXPECT_EQ(redirect.rfind(account().redirectUri, 0), 0u);
  EXPECT_EQ(OpenSdkBase::getStringFromUrlNeedle(redirect, "access_token="), account().token);
  EXPECT_EQ(OpenSdkBase::getStringFromUrlNeedle(redirect, "openkey="), account().openkey);
  EXPECT_EQ(OpenSdkBase::getStringFromUrlNeedle(redirect, "nick="), account().nick);
  EXPECT_EQ(OpenSdkBase::getStringFromUrlNeedle(redirect, "expires_in="), account().expiresIn);
  // Calling the success method directly stores the token and the openkey it is given.
  oauth.oauthDidSuccessAccessSecretOpenidOpenkeyExpireIn("t", "", "o", "k", "9");
  EXPECT_EQ(oauth.accessToken(), "t");
  EXPECT_EQ(oauth.openkey(), "k");

  // A refusal comes back as "code=101&checkType=error".
  fake().setRefuseLogin(true);
  // With logins refused, the redirect has code=101 and no access_token, so that lookup finds
  // nothing.
  oauth.doWebViewAuthorize(*web);
  ASSERT_TRUE(waitForEnd(3));
  submit();
  ASSERT_TRUE(waitForEnd(4));
  EXPECT_EQ(OpenSdkBase::getStringFromUrlNeedle(asked.back().url, "code="), "101");
  EXPECT_EQ(OpenSdkBase::getStringFromUrlNeedle(asked.back().url, "access_token="), std::nullopt);
}
