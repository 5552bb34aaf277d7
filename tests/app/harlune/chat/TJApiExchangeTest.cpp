// The exchange with the chat app end to end: what the chat app finds on the boards and
// which URLs it is opened with, and what reaches the program's delegate.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "app/harlune/AppCommunicate.h"
#include "platform/foundation/RunLoop.h"
#include "tests/app/harlune/chat/ChatTestBase.h"

using namespace chat_test;
using kit::Value;

namespace {

class TJApiExchangeTest : public ChatTest {
 protected:
  void SetUp() override {
    ChatTest::SetUp();
    // Registration has to succeed first: the scheme claimed next and every later sendReq or
    // handleOpenURL work on the registered id kAppId.
    ASSERT_TRUE(TJApi::registerApp(kAppId));
    // The program's scheme, handled as the application delegate hands URLs on.
    kit::UrlInbox::shared().claimScheme(kAppId);
    // Each URL the inbox delivers goes through TJApi::handleOpenURL with the fixture's delegate.
    // The handler records the answer in answers and returns that same answer to the inbox, so
    // tests can check what the program told the platform.
    kit::UrlInbox::shared().setHandler([this](const kit::OpenedURL& u) {
      answers.push_back(TJApi::handleOpenURL(u.url, &delegate, u.sourceApplication));
      return answers.back();
    });
  }

  // The chat app leaves a record and opens the program.
  void chatAppCalls(const Value::Dictionary& record, const std::string& url = "",
                    const std::optional<kit::Data>& payload = std::nullopt) {
    // The record goes onto the board before the program is opened, because handling the URL reads
    // whatever record is waiting for kAppId.
    chat.writeRecord(kAppId, record, payload);
    // An empty url selects the default command URL, kAppId followed by "://pallowin/cmd".
    ASSERT_TRUE(chat.openProgram(url.empty() ? std::string(kAppId) + "://pallowin/cmd" : url));
    // The tests drain the main run loop here, so the handler has run and answers and delegate are
    // filled before they check them.
    kit::RunLoop::main().runUntilIdle();
  }

  // Returns the program's entry from the taken records. If kAppId is absent or its value is not a
  // dictionary, it returns an empty dictionary, so comparisons fail instead of dereferencing
  // nothing.
  Value::Dictionary recordFor(const Value::Dictionary& records) {
    auto it = records.find(kAppId);
    return it != records.end() && it->second.dictionary() ? *it->second.dictionary()
                                                          : Value::Dictionary{};
  }

  kit_test::FakeChatApp chat;
  RecordingDelegate delegate;
  std::vector<bool> answers;
};

// A timeline picture share writes command 1010, objectType "2" and scene "1" into the record. The
// full JPEG travels separately as the payload, and the chat app is opened once with the tovanu app
// URL, sent from the program's own bundle id.
TEST_F(TJApiExchangeTest, PictureMessageReachesTheChatAppAsRecordPayloadAndUrl) {
  kit::Data picture = jpeg(64, 48);
  auto req = pictureRequest(picture);
  req->message->setThumbImage(kit::Image::filled(20, 30, {1, 2, 3, 255}));
  req->scene = TJSceneTimeline;
  ASSERT_TRUE(TJApi::sendReq(req));

  auto records = chat.takeRecords();
  ASSERT_TRUE(records);
  Value::Dictionary expected{{"command", "1010"},   {"returnFromApp", "0"}, {"result", "1"},
                             {"sdkver", "1.2"},     {"objectType", "2"},    {"scene", "1"},
                             {"thumbData", Value(*req->message->thumbData)}};
  EXPECT_EQ(recordFor(*records), expected);
  // The 20 by 30 thumbnail set before sending has to survive as bytes that still decode to an
  // image, not just as a non-empty blob.
  EXPECT_FALSE(kit::decodeImage(*req->message->thumbData).isEmpty());
  EXPECT_EQ(chat.payload(), picture);
  ASSERT_EQ(chat.openedUrls().size(), 1u);
  EXPECT_EQ(chat.openedUrls()[0].text, std::string("tovanu://app/") + kAppId + "/");
  EXPECT_EQ(chat.openedUrls()[0].sourceApplication, "com.quorvane.qvcamera");
}

// Command 2000 carrying an account gives exactly one GetMessageFromTJReq, and the URL counts as
// handled.
TEST_F(TJApiExchangeTest, RequestForAPictureIsAnsweredWithItsAccountOnce) {
  chatAppCalls({{"command", "2000"}, {"returnFromApp", "0"}, {"result", "1"},
                {"account", "friend-42"}, {"sdkver", "1.2"}});
  ASSERT_EQ(delegate.reqs.size(), 1u);
  EXPECT_TRUE(std::dynamic_pointer_cast<GetMessageFromTJReq>(delegate.reqs[0]));
  EXPECT_EQ(answers, std::vector<bool>{true});

  auto resp = std::make_shared<GetMessageFromTJResp>();
  kit::Data picture = jpeg(120, 80);
  resp->message = pictureRequest(picture, jpeg(80, 120))->message;
  // The answer reuses command 1010 but marks returnFromApp "1" and result "0". It sends back the
  // account from the request and carries no scene.
  ASSERT_TRUE(TJApi::sendResp(resp));
  Value::Dictionary answer = recordFor(*chat.takeRecords());
  EXPECT_EQ(answer["command"].toString(), "1010");
  EXPECT_EQ(answer["returnFromApp"].toString(), "1");
  EXPECT_EQ(answer["result"].toString(), "0");
  EXPECT_EQ(answer["account"].toString(), "friend-42");
  EXPECT_EQ(answer.count("scene"), 0u);
  EXPECT_EQ(chat.payload(), picture);

  // Opening the chat app forgot the account: the next record goes without it.
  ASSERT_TRUE(TJApi::sendReq(pictureRequest(picture)));
  EXPECT_EQ(recordFor(*chat.takeRecords()).count("account"), 0u);
  EXPECT_EQ(chat.openedUrls().size(), 2u);
}

// One incoming record and what it should produce: the handler's answer, how many requests and
// responses reach the delegate, and the error code of the single response. errCode is checked only
// when resps is non-zero.
struct IncomingCase {
  const char* name;
  Value::Dictionary record;
  std::optional<kit::Data> payload;
  bool answer;
  int reqs, resps;
  int errCode;  // of the one response
};

TEST_F(TJApiExchangeTest, IncomingRecordsByCommand) {
  Value::Dictionary extendNoPayload{{"command", "1010"}, {"objectType", "7"}, {"extInfo", "x=1"}};
  // Commands 1010 deliver a request only for the app-extend object type "7"; a picture (type "2")
  // or type "6" is not handled. Commands 2010, 2020 and 2030 deliver one response. The result
  // becomes errCode: text "-2" gives -2, number -3 gives -3, 1e300 gives INT32_MAX, NaN and a
  // missing result give 0. Codes 1070 and 4242 are handled but deliver nothing.
  const IncomingCase cases[] = {
      {"show-message with app content", extendNoPayload, kit::Data{9, 9}, true, 1, 0, 0},
      {"show-message with a picture", {{"command", "1010"}, {"objectType", "2"}}, jpeg(8, 8),
       false, 0, 0, 0},
      {"unknown object type", {{"command", "1010"}, {"objectType", "6"}, {"mediaUrl", "u"}},
       std::nullopt, false, 0, 0, 0},
      {"send answer without result", {{"command", "2010"}}, std::nullopt, true, 0, 1, 0},
      {"send answer with result", {{"command", "2020"}, {"result", "-2"}}, std::nullopt, true, 0,
       1, -2},
      {"send answer with a numeric result", {{"command", Value(2020)}, {"result", Value(-3)}},
       std::nullopt, true, 0, 1, -3},
      {"send answer with real numbers, the result out of range",
       {{"command", Value(2020.0)}, {"result", Value(1e300)}}, std::nullopt, true, 0, 1, INT32_MAX},
      {"a result that is not a number", {{"command", Value(2020.0)}, {"result", Value(std::nan(""))}},
       std::nullopt, true, 0, 1, 0},
      {"auth answer", {{"command", "2030"}, {"result", "-4"}, {"state", "s"}}, std::nullopt,
       true, 0, 1, -4},
      {"show-message response code", {{"command", "1070"}}, std::nullopt, true, 0, 0, 0},
      {"unknown code", {{"command", "4242"}}, std::nullopt, true, 0, 0, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture persists across the loop, so delegate and answers are reset to keep each case's
    // counts its own.
    delegate = RecordingDelegate{};
    answers.clear();
    chatAppCalls(c.record, "", c.payload);
    EXPECT_EQ(answers, std::vector<bool>{c.answer});
    EXPECT_EQ(int(delegate.reqs.size()), c.reqs);
    ASSERT_EQ(int(delegate.resps.size()), c.resps);
    if (c.resps) {
      EXPECT_EQ(delegate.resps[0]->errCode, c.errCode);
    }
    // Every handled record is taken off the board, whatever came of it.
    EXPECT_FALSE(AppCommunicate::propertyListForAppID(kAppId));
  }
  // The shown content carries the app-extend object with the payload.
  delegate = RecordingDelegate{};
  // The extend case is run again on its own so that its request can be opened up and its content
  // checked.
  chatAppCalls(extendNoPayload, "", kit::Data{9, 9});
  auto show = std::dynamic_pointer_cast<ShowMessageFromTJReq>(delegate.reqs.at(0));
  ASSERT_TRUE(show);
  auto object = std::dynamic_pointer_cast<TJAppExtendObject>(show->message->mediaObject);
  ASSERT_TRUE(object);
  EXPECT_EQ(object->extInfo, "x=1");
  EXPECT_EQ(object->fileData, (kit::Data{9, 9}));
}

// A record waits on the board while three wrong calls are refused: a null delegate, a URL of
// another scheme, and a sender other than the chat app. None of them may consume the record or set
// the conversation account.
TEST_F(TJApiExchangeTest, UrlsThatAreNotTheChatAppsLeaveTheRecordWaiting) {
  chat.writeRecord(kAppId, {{"command", "2000"}, {"account", "a"}});
  auto url = *kit::Url::parse(std::string(kAppId) + "://pallowin/cmd");
  // No delegate; another app id; another sending app.
  EXPECT_FALSE(TJApi::handleOpenURL(url, nullptr, kit_test::FakeChatApp::kIdentifier));
  EXPECT_FALSE(TJApi::handleOpenURL(*kit::Url::parse("tj000://pallowin/cmd"), &delegate));
  EXPECT_FALSE(TJApi::handleOpenURL(url, &delegate, "com.example.intruder"));
  EXPECT_TRUE(delegate.reqs.empty());
  EXPECT_FALSE(TJApi::conversationAccount());
  // Still there for the chat app's own call; a sender the platform does not name passes.
  EXPECT_TRUE(TJApi::handleOpenURL(url, &delegate));
  EXPECT_EQ(delegate.reqs.size(), 1u);
  EXPECT_EQ(TJApi::conversationAccount(), "a");
}

TEST_F(TJApiExchangeTest, LoginCallbacks) {
  std::string base = std::string(kAppId) + "://timeline/auth/";
  // The token keeps '+', '/' and '=' literally rather than turning '+' into a space. The user name
  // is percent-decoded as UTF-8, and expires_in counts seconds from the clock's current date.
  ASSERT_TRUE(chat.openProgram(
      base + "allow?access_token=YWJj+/==&username=%E5%BC%A0&state=st&expires_in=3600"));
  kit::RunLoop::main().runUntilIdle();
  ASSERT_EQ(delegate.resps.size(), 1u);
  auto granted = std::dynamic_pointer_cast<SendAuthResp>(delegate.resps[0]);
  ASSERT_TRUE(granted);
  EXPECT_EQ(granted->errCode, 0);
  EXPECT_EQ(granted->token, "YWJj+/==");
  EXPECT_EQ(granted->userName, "张");
  EXPECT_EQ(granted->state, "st");
  EXPECT_EQ(granted->expireDate, kit::Date{kit::Clock::date() + 3600});
  // The login URL came through the inbox handler, so the program's answer to the platform is
  // recorded as well.
  EXPECT_EQ(answers.back(), true);

  // A missing expires_in and expires_in=0 both give the same fixed expiry date, not the current
  // date plus zero.
  for (const char* query : {"access_token=t", "access_token=t&expires_in=0"}) {
    delegate = RecordingDelegate{};
    EXPECT_TRUE(TJApi::handleAuthOpenUrl(*kit::Url::parse(base + "allow?" + query), &delegate));
    auto resp = std::dynamic_pointer_cast<SendAuthResp>(delegate.resps.at(0));
    EXPECT_EQ(resp->expireDate, kit::Date{64092211200.0}) << query;
  }

  // A refusal is reported, and with no record waiting the URL is not handled.
  delegate = RecordingDelegate{};
  // A deny URL still delivers an auth response with errCode -4 and the reason text as errStr. The
  // call returns false because no record was waiting on the board.
  EXPECT_FALSE(TJApi::handleOpenURL(*kit::Url::parse(base + "deny?reason=busy&state=st"),
                                    &delegate, kit_test::FakeChatApp::kIdentifier));
  ASSERT_EQ(delegate.resps.size(), 1u);
  EXPECT_EQ(delegate.resps[0]->errCode, -4);
  EXPECT_EQ(delegate.resps[0]->errStr, "busy");
}

TEST_F(TJApiExchangeTest, QueryParameters) {
  // The expected map shows the parsing rules: a repeated key keeps its last value (a=2), a key
  // without '=' is dropped (b), and an empty value or an empty key is kept. '+' stays literal, and
  // pairs with a bad escape (%ZZ, %FF) are dropped while %E4%BD%A0 decodes.
  auto p = TJApi::parseURLParams("a=1&b&c=&t=YWJj+/==&x=%ZZ&y=%E4%BD%A0&z=%FF&a=2&=v");
  std::map<std::string, std::string> expected{
      {"a", "2"}, {"c", ""}, {"t", "YWJj+/=="}, {"y", "你"}, {"", "v"}};
  EXPECT_EQ(p, expected);
}

TEST_F(TJApiExchangeTest, NothingIsSentWithoutRegistrationOrChatApp) {
  // With registration cleared, nothing is written or opened, and the chat app even counts as not
  // installed.
  TJApi::resetForTesting();
  EXPECT_FALSE(TJApi::sendReq(pictureRequest(jpeg(8, 8))));
  EXPECT_FALSE(chat.takeRecords());
  EXPECT_FALSE(TJApi::openTJApp());
  EXPECT_FALSE(TJApi::isTJAppInstalled());
  EXPECT_TRUE(chat.openedUrls().empty());

  ASSERT_TRUE(TJApi::registerApp(kAppId));
  EXPECT_TRUE(TJApi::isTJAppInstalled());
  // Once the schemes are removed, the chat app's URL can no longer be opened, so it counts as not
  // installed and sends fail even though the program is registered.
  kit::UrlSchemes::shared().removeAll();  // the chat app is gone: stored, but not opened
  EXPECT_FALSE(TJApi::isTJAppInstalled());
  EXPECT_FALSE(TJApi::sendReq(pictureRequest(jpeg(8, 8))));
}

// Setting an empty image as the thumbnail leaves the previous thumbData untouched instead of
// clearing it.
TEST_F(TJApiExchangeTest, ThumbImageOfNothingKeepsTheThumbnail) {
  auto message = TJMediaMessage::message();
  message->thumbData = kit::Data{1, 2, 3};
  message->setThumbImage(kit::Image());
  EXPECT_EQ(message->thumbData, (kit::Data{1, 2, 3}));
}

}  // namespace
