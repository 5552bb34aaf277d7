// Command records: the protocol's limits when a record is built, the boards' take-all
// behaviour, and boards holding something else than records.
#include <gtest/gtest.h>

#include <functional>

#include "app/harlune/AppCommunicate.h"
#include "app/harlune/AppRegisterInfo.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Plist.h"
#include "tests/app/harlune/chat/ChatTestBase.h"

using namespace chat_test;
using kit::Value;

namespace {

// Each test starts with kAppId registered, so a refused send comes from the request itself. `chat`
// is a fake chat app whose boards the tests write and read.
class ChatRecordTest : public ChatTest {
 protected:
  void SetUp() override {
    ChatTest::SetUp();
    ASSERT_TRUE(TJApi::registerApp(kAppId));
  }
  kit_test::FakeChatApp chat;
};

// Concatenates `unit` n times. With a multi-byte unit the byte length is n times the unit's size,
// which lets the text cases tell bytes from characters apart.
std::string repeat(const std::string& unit, size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += unit;
  return s;
}

// bText marks the request as a text message. `text` may be absent, which the "no text" case uses.
std::shared_ptr<SendMessageToTJReq> textRequest(std::optional<std::string> text) {
  auto req = std::make_shared<SendMessageToTJReq>();
  req->bText = true;
  req->text = std::move(text);
  return req;
}

// Wraps `object` in a media message. The object may be null, as in the "no object" case.
std::shared_ptr<SendMessageToTJReq> mediaRequest(std::shared_ptr<TJMediaObject> object) {
  auto req = std::make_shared<SendMessageToTJReq>();
  req->message = TJMediaMessage::message();
  req->message->mediaObject = std::move(object);
  return req;
}

std::shared_ptr<TJMediaObject> webpage(std::string url) {
  auto o = TJWebpageObject::object();
  o->webpageUrl = std::move(url);
  return o;
}

std::shared_ptr<TJMediaObject> extend(std::string info) {
  auto o = TJAppExtendObject::object();
  o->extInfo = std::move(info);
  return o;
}

// Makes exactly `bytes` bytes, each with the value 7, so the payload has a known size.
std::shared_ptr<TJMediaObject> picture(size_t bytes) {
  auto o = TJImageObject::object();
  o->imageData = kit::Data(bytes, 7);
  return o;
}

// Either scope or state may be absent.
std::shared_ptr<BaseReq> auth(std::optional<std::string> scope, std::optional<std::string> state) {
  auto req = std::make_shared<SendAuthReq>();
  req->scope = std::move(scope);
  req->state = std::move(state);
  return req;
}

TEST_F(ChatRecordTest, LimitsOfTheProtocol) {
  struct Case {
    const char* name;
    // `make` builds a fresh request for each case, and `sent` is what sendReq must return.
    std::function<std::shared_ptr<BaseReq>()> make;
    bool sent;
  };
  // An otherwise valid webpage message, so the thumbnail alone decides whether it is sent.
  auto withThumb = [](kit::Data thumb) {
    auto req = mediaRequest(webpage("https://example.org/"));
    req->message->thumbData = std::move(thumb);
    return req;
  };
  auto withTitle = [](std::string title, std::string description) {
    auto req = mediaRequest(webpage("https://example.org/"));
    req->message->title = std::move(title);
    req->message->description = std::move(description);
    return req;
  };
  // The text limit counts characters, not bytes. 10240 copies of 你 is 30720 UTF-8 bytes and is
  // still sent, while 5121 emoji at two units each make 10242 units, two past 10240, and are
  // refused.
  const Case cases[] = {
      {"thumbnail of exactly the limit", [&] { return withThumb(jpegOfSize(32768)); }, true},
      {"thumbnail one byte over", [&] { return withThumb(jpegOfSize(32769)); }, false},
      {"thumbnail that is no image", [&] { return withThumb(kit::Data(100, 1)); }, false},
      {"empty thumbnail", [&] { return withThumb({}); }, false},
      {"text at the limit", [] { return textRequest(repeat("a", 10240)); }, true},
      {"text over the limit", [] { return textRequest(repeat("a", 10241)); }, false},
      {"Chinese text counts characters", [] { return textRequest(repeat("你", 10240)); }, true},
      {"emoji count two units", [] { return textRequest(repeat("😀", 5121)); }, false},
      {"empty text", [] { return textRequest(""); }, false},
      {"no text", [] { return textRequest(std::nullopt); }, false},
      {"title and description at the limit", [&] { return withTitle(repeat("t", 512), repeat("d", 1024)); }, true},
      {"title over", [&] { return withTitle(repeat("t", 513), ""); }, false},
      {"description over", [&] { return withTitle("", repeat("d", 1025)); }, false},
      {"extInfo at the limit", [] { return mediaRequest(extend(repeat("e", 2048))); }, true},
      {"extInfo over", [] { return mediaRequest(extend(repeat("e", 2049))); }, false},
      {"URL at the limit", [] { return mediaRequest(webpage(repeat("u", 10240))); }, true},
      {"URL over", [] { return mediaRequest(webpage(repeat("u", 10241))); }, false},
      {"payload at the limit", [] { return mediaRequest(picture(10485760)); }, true},
      {"payload over", [] { return mediaRequest(picture(10485761)); }, false},
      {"object with nothing", [] { return mediaRequest(TJMusicObject::object()); }, false},
      {"low-band URL alone", [] {
         // A video object holding only the low-band URL is refused, like the empty music object.
         auto o = TJVideoObject::object();
         o->videoLowBandUrl = "https://example.org/low";
         return mediaRequest(o);
       }, false},
      {"no object", [] { return mediaRequest(nullptr); }, false},
      {"no message", [] { return std::make_shared<SendMessageToTJReq>(); }, false},
      {"login at the limits", [] { return auth(repeat("s", 1024), repeat("x", 1024)); }, true},
      {"login without scope", [] { return auth(std::nullopt, "x"); }, false},
      {"login scope over", [] { return auth(repeat("s", 1025), std::nullopt); }, false},
      {"login state over", [] { return auth("snsapi", repeat("x", 1025)); }, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Before each case the board holds another app's record and the payload {4, 2}. That record
    // keeps takeRecords non-empty when the case writes nothing, and the payload shows that a
    // refused request leaves the slot alone.
    chat.writeRecord("other-app", {{"command", "2000"}}, kit::Data{4, 2});
    EXPECT_EQ(TJApi::sendReq(c.make()), c.sent);
    auto records = chat.takeRecords();
    ASSERT_TRUE(records);
    // An accepted request adds exactly one record under kAppId.
    EXPECT_EQ(records->count(kAppId), c.sent ? 1u : 0u);
    if (!c.sent) {
      EXPECT_EQ(chat.payload(), (kit::Data{4, 2}));  // the slot keeps what it held
    }
  }
}

TEST_F(ChatRecordTest, EachRequestAndResponseWritesItsCommand) {
  auto textAnswer = std::make_shared<GetMessageFromTJResp>();
  textAnswer->bText = true;
  textAnswer->text = "hi";
  auto shown = std::make_shared<ShowMessageFromTJResp>();
  shown->errCode = -1;
  auto loginAnswer = std::make_shared<SendAuthResp>();
  loginAnswer->errCode = -4;
  loginAnswer->state = "s2";
  // The token is set here but does not appear in the expected record below.
  loginAnswer->token = "never written";
  auto longState = std::make_shared<SendAuthResp>();
  // 1025 characters is one over the state limit used for requests. The answer is refused and
  // nothing is written.
  longState->state = repeat("x", 1025);
  auto textReq = textRequest("hi");
  // The timeline scene shows in the record as "scene" "1".
  textReq->scene = TJSceneTimeline;

  // These are the fields every record carries: returnFromApp is "0" for requests and "1" for
  // responses, and sdkver is "1.2".
  auto common = [](const char* command, const char* ret, const char* result) {
    return Value::Dictionary{{"command", command}, {"returnFromApp", ret}, {"result", result},
                             {"sdkver", "1.2"}};
  };
  // Takes `d` by value and overlays `more` on it, so keys in `more` replace those in `d`.
  auto with = [](Value::Dictionary d, const Value::Dictionary& more) {
    for (auto& [k, v] : more) d[k] = v;
    return d;
  };
  struct Case {
    const char* name;
    std::shared_ptr<BaseReq> req;
    std::shared_ptr<BaseResp> resp;
    std::optional<Value::Dictionary> record;  // nothing: refused, nothing written
  } cases[] = {
      {"text to the timeline", textReq, nullptr,
       with(common("1020", "0", "1"), {{"title", "hi"}, {"scene", "1"}})},
      {"login request", auth("snsapi_userinfo", "s1"), nullptr,
       with(common("1030", "0", "1"), {{"scope", "snsapi_userinfo"}, {"state", "s1"}})},
      {"login request without state", auth("snsapi_userinfo", std::nullopt), nullptr,
       with(common("1030", "0", "1"), {{"scope", "snsapi_userinfo"}})},
      {"asking for content", std::make_shared<GetMessageFromTJReq>(), nullptr,
       common("2000", "0", "1")},
      {"a request of no known kind", std::make_shared<BaseReq>(), nullptr, std::nullopt},
      {"text answer", nullptr, textAnswer, with(common("1020", "1", "0"), {{"title", "hi"}})},
      {"answer to shown content", nullptr, shown, common("1070", "1", "-1")},
      {"answer to a send", nullptr, std::make_shared<SendMessageToTJResp>(), common("2020", "1", "0")},
      {"login answer", nullptr, loginAnswer, with(common("2030", "1", "-4"), {{"state", "s2"}})},
      {"login answer with a state over its limit", nullptr, longState, std::nullopt},
      {"an answer of no known kind", nullptr, std::make_shared<BaseResp>(), std::nullopt},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    size_t opened = chat.openedUrls().size();
    // Each case sets exactly one of req and resp. The call must succeed exactly when a record is
    // expected.
    EXPECT_EQ(c.req ? TJApi::sendReq(c.req) : TJApi::sendResp(c.resp), c.record.has_value());
    auto records = chat.takeRecords();
    if (c.record) {
      ASSERT_TRUE(records);
      // The whole record is compared, so any extra field, such as the token, would fail the case.
      EXPECT_EQ(Value((*records)[kAppId]), Value(*c.record));
      // Each written record also opens one URL in the fake chat app. A refused request opens none.
      EXPECT_EQ(chat.openedUrls().size(), opened + 1);
    } else {
      EXPECT_FALSE(records && records->count(kAppId));
      EXPECT_EQ(chat.openedUrls().size(), opened);
    }
  }
}

TEST_F(ChatRecordTest, EveryMediaObjectLiesInTheRecordAsTheTableSays) {
  auto music = TJMusicObject::object();
  music->musicUrl = "m";
  music->musicLowBandUrl = "ml";
  auto video = TJVideoObject::object();
  video->videoUrl = "v";
  auto app = TJAppExtendObject::object();
  app->url = "a";
  app->extInfo = "ext";
  app->fileData = kit::Data{5};
  auto emoticon = TJEmoticonObject::object();
  emoticon->emoticonData = kit::Data{6, 6};
  auto image = TJImageObject::object();
  image->imageUrl = "i";
  struct Case {
    std::shared_ptr<TJMediaObject> object;
    Value::Dictionary fields;  // besides the common ones
    std::optional<kit::Data> payload;
  } cases[] = {
      {image, {{"objectType", "2"}, {"mediaUrl", "i"}}, kit::Data{}},
      {music, {{"objectType", "3"}, {"mediaUrl", "m"}, {"mediaLowBandUrl", "ml"}}, kit::Data{}},
      {video, {{"objectType", "4"}, {"mediaUrl", "v"}}, kit::Data{}},
      {webpage("w"), {{"objectType", "5"}, {"mediaUrl", "w"}}, kit::Data{}},
      {app, {{"objectType", "7"}, {"mediaUrl", "a"}, {"extInfo", "ext"}}, kit::Data{5}},
      {emoticon, {{"objectType", "8"}}, kit::Data{6, 6}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.fields.at("objectType").toString());
    // The file slot is seeded with {9, 9, 9}, so the payload check shows it is rewritten every
    // time, with empty data for objects that carry none.
    chat.writeBoardBytes("pallowin_file", {9, 9, 9});
    ASSERT_TRUE(TJApi::sendReq(mediaRequest(c.object)));
    Value::Dictionary record = *(*chat.takeRecords())[kAppId].dictionary();
    // Removes the common fields so only the per-object fields in the table are compared.
    for (const char* common : {"command", "returnFromApp", "result", "sdkver", "scene"})
      record.erase(common);
    EXPECT_EQ(record, c.fields);
    // Without a payload the slot is overwritten with empty data.
    EXPECT_EQ(chat.payload(), c.payload);
  }
}

TEST_F(ChatRecordTest, ReadingTakesTheRecordsOfAllApps) {
  ASSERT_TRUE(AppCommunicate::setPropertyListForAppID({{"command", "2000"}}, "A"));
  ASSERT_TRUE(AppCommunicate::setPropertyListForAppID({{"command", "2020"}}, "B"));
  // Reading A's record takes the whole board, so B's record, written to the same board, is gone
  // afterwards.
  auto a = AppCommunicate::propertyListForAppID("A");
  ASSERT_TRUE(a);
  EXPECT_EQ((*a)["command"].toString(), "2000");
  EXPECT_FALSE(AppCommunicate::propertyListForAppID("B"));

  ASSERT_TRUE(AppCommunicate::setFileDataForAppID(kit::Data{1, 2}, "A"));
  EXPECT_EQ(AppCommunicate::fileDataForAppID("B"), (kit::Data{1, 2}));  // one slot for all
  // B's read emptied the one shared slot, so A now reads empty data.
  EXPECT_EQ(AppCommunicate::fileDataForAppID("A"), kit::Data{});
  // An empty app id is refused.
  EXPECT_FALSE(AppCommunicate::setFileDataForAppID(kit::Data{1}, ""));
  EXPECT_TRUE(AppCommunicate::getDataPasteboard()->isPersistent());
  EXPECT_TRUE(AppCommunicate::getFilePasteboard()->isPersistent());
}

// An archivable class the program does not know.
struct StrangeObject : kit::Archivable {
  std::string className() const override { return "EvilPayload"; }
  Value::Dictionary encode() const override { return {{"cmd", "rm"}}; }
};

TEST_F(ChatRecordTest, MalformedBoardsReadAsEmpty) {
  // The archive's root dictionary maps kAppId to an object whose class name the reader does not
  // know.
  kit::Data archive = kit::KeyedArchiver::archive(
      {{kAppId, Value(std::make_shared<StrangeObject>())}});
  auto plist = [](const Value& v) { return *kit::Plist::writeBinary(v); };
  struct Case {
    const char* name;
    kit::Data bytes;
    bool isRecord;  // a dictionary under the app id, whatever it holds
  } cases[] = {
      {"garbage bytes", kit::Data{'b', 'p', 'l', 'i', 's', 't', '0', '0', 0xFF, 0x13, 0x00}, false},
      {"a list instead of a dictionary", plist(Value(Value::Array{"2000"})), false},
      {"a record that is text", plist(Value(Value::Dictionary{{kAppId, "2000"}})), false},
      {"a command of the wrong kind",
       plist(Value(Value::Dictionary{{kAppId, Value(Value::Dictionary{{"command", Value(kit::Data{1})}})}})),
       true},
      {"an archive naming an unknown class", archive, false},
      {"empty data", {}, false},
  };
  RecordingDelegate delegate;
  // This is the URL handed to handleOpenURL, under the app's own id as its scheme.
  auto url = *kit::Url::parse(std::string(kAppId) + "://pallowin/cmd");
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The bytes are written again before the second read, because the first read takes the board's
    // contents.
    chat.writeBoardBytes("pallowin_data", c.bytes);
    EXPECT_EQ(AppCommunicate::propertyListForAppID(kAppId).has_value(), c.isRecord);
    chat.writeBoardBytes("pallowin_data", c.bytes);
    // A record whose command is of another kind has no command: handled, with no call.
    EXPECT_EQ(TJApi::handleOpenURL(url, &delegate), c.isRecord);
    // The delegate is shared by all cases, so this also checks that no earlier case reached it.
    EXPECT_TRUE(delegate.reqs.empty() && delegate.resps.empty());
    // The other boards shrug off the same bytes.
    chat.writeBoardBytes("pallowin_register", c.bytes);
    // The register board's bad bytes do not stop registration, which writes a fresh entry for the
    // app's id.
    ASSERT_TRUE(TJApi::registerApp(kAppId));
    EXPECT_EQ((*chat.registerEntries())[kAppId]["appID"].toString(), kAppId);
    chat.writeBoardBytes("pallowin_sdk_infomation", c.bytes);
    // The info board's bad bytes read as the same "1.0" a fake chat app reports when no version is
    // written.
    EXPECT_EQ(TJApi::getTJAppSupportMaxApiVersion(), "1.0");
  }
}

TEST_F(ChatRecordTest, RegisterInfoArchivesThroughTheAllowList) {
  // Registers AppRegisterInfo's class so the unarchiver accepts it. Without this, the round trip
  // below would give no object.
  AppRegisterInfo::registerArchiveClass();
  auto info = std::make_shared<AppRegisterInfo>();
  info->appName = "QV相机";
  info->appID = kAppId;
  info->appAddedByUser = true;
  info->lastUpdateIconTime = 1234;
  // Round trip: archive the object as the root, then unarchive it again.
  Value back = kit::KeyedUnarchiver::unarchiveRootObject(kit::KeyedArchiver::archiveRootObject(Value(info)));
  auto read = back.objectAs<AppRegisterInfo>();
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->isEqual(*info));
  // appAddedByUser is stored under the key "added".
  EXPECT_EQ(read->encode().at("added"), Value(true));
  EXPECT_EQ(read->description(), std::string("{ name:QV相机 appid:") + kAppId + "}");
}

}  // namespace
