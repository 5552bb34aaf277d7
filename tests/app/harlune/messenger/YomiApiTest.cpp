// The share API against the messenger double: registration, the program's picture
// share, every result code with its log words, and result URLs through the program's
// scheme.
#include <gtest/gtest.h>

#include "app/harlune/YomiApi.h"
#include "platform/foundation/Crypto.h"
#include "platform/media/ImageCodec.h"
#include "tests/app/harlune/messenger/MessengerFixture.h"
#include "tests/fakes/messenger/YomiMessengerDouble.h"

namespace yomi_test {
namespace {

using kit::Data;
using kit::Value;

// Empty subclasses that sendMessage refuses as illegal object types, even though they derive from
// accepted classes.
class TextSubclass : public YomiApiTextObject {};
class CommonSubclass : public YomiApiCommonContentObject {};

// The picture share as the photo viewer builds it: JPEG at full quality, a JPEG preview
// at quality 0.1, title "title" and description "desc".
std::shared_ptr<YomiApiMessage> pictureMessage(Data* picture, Data* preview) {
  // The picture and its preview come from the same 64 by 48 photo, at JPEG quality 1.0 and 0.1.
  // Both are returned through the pointers so tests can compare them with what the messenger
  // receives.
  kit::Image photo = kit::Image::filled(64, 48, kit::RGBA8{200, 120, 40, 255});
  *picture = kit::encodeJPEG(photo, 1.0);
  *preview = kit::encodeJPEG(photo, 0.1);
  return YomiApiMessage::messageWithObject(
      YomiApiImageObject::objectWithDataPreviewImageDataTitleDescription(*picture, *preview, "title", "desc"));
}

class YomiApiTest : public MessengerTest {};

// Once registered, a share returns 0 and opens the messenger once from the program's bundle id.
// The title and description travel encoded in the query, and decodedField reads the title back as
// "title". The picture and preview go to the board as file_data and previewimagedata, and nothing
// is logged.
TEST_F(YomiApiTest, PictureShareReachesTheMessenger) {
  YomiMessengerDouble messenger;
  YomiApi::registerPluginWithId(kProgramScheme);
  Data picture, preview;
  auto message = pictureMessage(&picture, &preview);
  ASSERT_FALSE(picture.empty());

  EXPECT_EQ(YomiApi::sendMessage(message), 0);
  ASSERT_EQ(messenger.opened.size(), 1u);
  EXPECT_EQ(messenger.opened[0].sourceApplication, "com.quorvane.qvcamera");
  EXPECT_EQ(messenger.lastShareQuery(),
            (std::map<std::string, std::string>{{"src_type", "app"},
                                                {"version", "1"},
                                                {"file_type", "img"},
                                                {"callback_type", "scheme"},
                                                {"objectlocation", "pasteboard"},
                                                {"callback_name", kProgramScheme},
                                                {"title", "dGl0bGU="},
                                                {"description", "ZGVzYw=="}}));
  EXPECT_EQ(messenger.decodedField("title"), "title");
  Value record = messenger.largeData();
  EXPECT_EQ(record, Value(Value::Dictionary{{"file_data", Value(picture)},
                                            {"previewimagedata", Value(preview)}}));
  EXPECT_TRUE(logMessages().empty());
}

// The first failing check decides the code. With no messenger the result is 1 even though nothing
// is registered, so that check comes before the scheme check (6). Types 1, 3 and 6 give 3; a null
// object gives 4; bad objects give 5; types 2 and 4 succeed; a messenger that rejects the URL
// gives -1.
TEST_F(YomiApiTest, ResultCodesInTheirOrder) {
  Data picture, preview;
  auto good = pictureMessage(&picture, &preview);
  auto withType = [](uint32_t type, std::shared_ptr<YomiApiObject> o) {
    return YomiApiMessage::messageWithObjectAndType(std::move(o), type);
  };
  auto text = YomiApiTextObject::objectWithText("x");
  auto longTitle = YomiApiImageObject::objectWithDataPreviewImageDataTitleDescription(
      picture, preview, std::string(129, 't'), "desc");
  auto common = std::make_shared<CommonSubclass>();
  common->textArray = std::vector<std::string>{"c"};
  common->previewImageData = Data{1};

  // The order of the enumerators matters: the test below uses setup >= Ready, so Refusing is
  // registered too.
  enum Setup { NoMessenger, NoApi, Unregistered, Ready, Refusing };
  struct Case {
    const char* name;
    Setup setup;
    std::shared_ptr<YomiApiMessage> message;
    int result;
    std::vector<std::string> log;
  } cases[] = {
      {"messenger missing, even unregistered", NoMessenger, good, 1, {}},
      {"messenger without the api", NoApi, good, 2, {}},
      {"no scheme id registered", Unregistered, good, 6, {}},
      {"view type", Ready, withType(1, text), 3, {"parame error: illegal message type"}},
      {"pick type", Ready, withType(3, text), 3, {"parame error: illegal message type"}},
      {"result type", Ready, withType(6, text), 3, {"parame error: illegal message type"}},
      {"no object", Ready, withType(5, nullptr), 4, {"param error: nil object"}},
      {"text subclass", Ready, withType(5, std::make_shared<TextSubclass>()), 5,
       {"param error: illegal object type"}},
      {"result object", Ready, withType(5, std::make_shared<YomiApiResultObject>()), 5,
       {"param error: illegal object type"}},
      {"common content subclass", Ready, withType(5, common), 5, {"param error: illegal object param"}},
      {"title of 129", Ready, withType(5, longTitle), 5,
       {"param error: title is too long", "param error: illegal object param"}},
      {"type 2 sent like 5", Ready, withType(2, text), 0, {}},
      {"type 4", Ready, withType(4, text), 0, {}},
      {"messenger does not take it", Refusing, good, -1, {}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with no schemes and no registered scheme id. The messenger double below
    // lives only for its own iteration.
    kit::UrlSchemes::shared().removeAll();
    YomiApiDatastore::instance().resetForTesting();
    std::optional<YomiMessengerDouble> messenger;
    // The constructor flag is false only for NoApi, which gives a messenger that is installed but
    // does not support the api.
    if (c.setup != NoMessenger) messenger.emplace(c.setup != NoApi);
    if (c.setup >= Ready) YomiApiDatastore::instance().setScheme(kProgramScheme);
    if (c.setup == Refusing) messenger->acceptsURLs = false;
    // The log file grows across cases, so only the entries added by this case's send are compared.
    size_t before = logMessages().size();

    EXPECT_EQ(YomiApi::sendMessage(c.message), c.result);
    auto entries = logMessages();
    EXPECT_EQ(std::vector<std::string>(entries.begin() + long(before), entries.end()), c.log);
  }
}

// The first send proves the setup works. After that, a failure to store the large data must return
// 5 without opening the messenger, which would otherwise read the record left by the earlier
// share.
TEST_F(YomiApiTest, ShareIsRefusedWhenItsRecordCannotBeStored) {
  YomiMessengerDouble messenger;
  YomiApi::registerPluginWithId(kProgramScheme);
  Data picture, preview;
  ASSERT_EQ(YomiApi::sendMessage(pictureMessage(&picture, &preview)), 0);

  // The boards' folder is gone: the messenger must not be sent to the previous record.
  std::string blocked = dirs().file("not-a-folder");
  // A plain file at the boards path means the board folder cannot be used for storing.
  ASSERT_TRUE(kit::writeFileAtomic(blocked, std::string("x")));
  ::setenv("QV_PASTEBOARDS", blocked.c_str(), 1);
  EXPECT_EQ(YomiApi::sendMessage(pictureMessage(&picture, &preview)), 5);
  EXPECT_EQ(messenger.opened.size(), 1u);
  EXPECT_EQ(logMessages(), (std::vector<std::string>{"param error: large data could not be stored",
                                                     "param error: illegal object param"}));
}

// The program's scheme handler passes each opened URL to handleOpenURL and keeps the message it
// returns, including null.
TEST_F(YomiApiTest, ResultUrlThroughTheProgramsScheme) {
  YomiMessengerDouble messenger;
  std::vector<std::shared_ptr<YomiApiMessage>> handled;
  kit::UrlSchemes::shared().registerScheme(kProgramScheme, "com.quorvane.qvcamera",
                                           [&](const kit::OpenedURL& url) {
                                             handled.push_back(YomiApi::handleOpenURL(url));
                                             return true;
                                           });
  // The error description is base64-encoded here, and the result object is expected to hold it
  // decoded (see the errorDescription check below).
  std::string query = "error=-2&error_description=" + kit::Crypto::base64Encode(std::string("取消了"));
  ASSERT_TRUE(messenger.sendResult(kProgramScheme, query));
  ASSERT_TRUE(messenger.sendResult(kProgramScheme, query, "com.example.impostor"));
  // A URL whose sender the platform does not name (given on the command line).
  auto unnamed = kit::Url::parse(std::string(kProgramScheme) + "://response_from_yomi?" + query);
  // An empty sourceApplication is accepted like the messenger's own URL, while the named impostor
  // gives null and one log entry.
  handled.push_back(YomiApi::handleOpenURL(kit::OpenedURL{unnamed->toString(), *unnamed, ""}));

  ASSERT_EQ(handled.size(), 3u);
  ASSERT_TRUE(handled[0]);
  EXPECT_EQ(handled[0]->type, 6u);
  auto result = std::dynamic_pointer_cast<YomiApiResultObject>(handled[0]->object);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->error, "-2");
  EXPECT_EQ(result->errorDescription, "取消了");
  EXPECT_FALSE(handled[1]);
  ASSERT_TRUE(handled[2]);
  EXPECT_EQ(handled[2]->type, 6u);
  EXPECT_EQ(logMessages(), std::vector<std::string>{"refused a url sent by com.example.impostor"});
}

// With no messenger, the install check fails and the open fails, logging "unable to open url" with
// an empty sourceScheme. A messenger without the api still counts as installed and can be opened;
// after registration, sourceScheme carries kProgramScheme.
TEST_F(YomiApiTest, InstalledTestsAndOpeningTheMessenger) {
  EXPECT_FALSE(YomiApi::isYomiInstalled());
  EXPECT_FALSE(YomiApi::openYomiApp());
  {
    YomiMessengerDouble messenger(false);
    EXPECT_TRUE(YomiApi::isYomiInstalled());
    EXPECT_FALSE(YomiApi::isYomiSupportApi());
    EXPECT_TRUE(YomiApi::openYomiApp());
    ASSERT_EQ(messenger.opened.size(), 1u);
    EXPECT_EQ(messenger.opened[0].text, "myomi://sourceScheme=");
    YomiApi::registerPluginWithId(kProgramScheme);
    YomiApi::openYomiApp();
    EXPECT_EQ(messenger.opened[1].text, std::string("myomi://sourceScheme=") + kProgramScheme);
  }
  EXPECT_EQ(logMessages(), std::vector<std::string>{"unable to open url:myomi://sourceScheme="});
}

}  // namespace
}  // namespace yomi_test
