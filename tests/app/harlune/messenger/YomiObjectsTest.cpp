// Messages and content objects: archive round trips, what other apps' archives read as,
// and the dictionary form of common content.
#include <gtest/gtest.h>

#include "app/harlune/YomiApiMessage.h"
#include "app/harlune/YomiApiObjectCoderImpl.h"
#include "app/harlune/YomiArchiveFields.h"
#include "platform/foundation/KeyedArchive.h"
#include "tests/app/harlune/messenger/MessengerFixture.h"
#include "tests/fakes/messenger/YomiMessengerDouble.h"

namespace yomi_test {
namespace {

using kit::Data;
using kit::Value;

// Registers the archive classes, archives the message and decodes it again, giving back a copy
// built only from what the archive kept.
std::shared_ptr<YomiApiMessage> roundTrip(const YomiApiMessage& m) {
  YomiApiRegisterArchiveClasses();
  Data bytes = kit::KeyedArchiver::archiveRootObject(Value(std::make_shared<YomiApiMessage>(m)));
  return kit::KeyedUnarchiver::unarchiveRootObject(bytes).objectAs<YomiApiMessage>();
}

// Decodes bytes made by hand, so tests can see how archives that were not produced by this
// library's encoder are read.
std::shared_ptr<YomiApiMessage> readMessage(const Data& bytes) {
  YomiApiRegisterArchiveClasses();
  return kit::KeyedUnarchiver::unarchiveRootObject(bytes).objectAs<YomiApiMessage>();
}

// A forged archive whose root class is the object coder and whose keys are exactly the given
// fields.
Data coderArchive(Value::Dictionary fields) { return forgedArchive("YomiApiObjectCoderImpl", fields); }

// A forged message archive; the object's own archive is nested inside it as raw data under
// "object".
Data messageArchive(int64_t apiVersion, int64_t type, Data object) {
  return forgedArchive("YomiApiMessage", {{"ApiVersion", Value(apiVersion)},
                                          {"type", Value(type)},
                                          {"object", Value(object)}});
}

class YomiObjectsTest : public MessengerTest {};

// Each object kind is archived inside a type-5 message. The copy must come back with the same
// concrete class and type, and re-encoding the copy must give the same bytes as encoding the
// original.
TEST_F(YomiObjectsTest, EveryArchivedKindKeepsItsClassAndFields) {
  auto url = kit::Url::parse("http://example.com/a?b=c");
  Data pic = {1, 2, 3}, thumb = {9};

  auto text = YomiApiTextObject::objectWithText("hello 你好");
  text->title = "t";
  auto image = YomiApiImageObject::objectWithDataPreviewImageDataTitleDescription(pic, thumb, "title", "desc");
  auto extend = YomiApiExtendObject::objectWithDataPreviewImageDataTitleDescription(pic, std::nullopt, std::nullopt, "d");
  auto audio = YomiApiAudioObject::objectWithURLTitleDescriptionPreviewImageData(url, "a", "b", thumb);
  audio->targetContentType = 42;  // an audio object keeps what was stored
  auto news = YomiApiNewsObject::objectWithURLTitleDescriptionPreviewImageData(url, "n", std::nullopt, std::nullopt);
  auto link = YomiApiURLObject::objectWithURL(url);
  auto result = std::make_shared<YomiApiResultObject>();
  result->error = "-2";
  result->errorDescription = "用户取消";

  struct Case {
    std::shared_ptr<YomiApiObject> object;
    const char* objectType;
  } cases[] = {{text, "YomiApiTextObject"},     {image, "YomiApiImageObject"},
               {extend, "YomiApiExtendObject"}, {audio, "YomiApiAudioObject"},
               {news, "YomiApiNewsObject"},     {link, "YomiApiURLObject"},
               {result, "YomiApiResultObject"}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.objectType);
    EXPECT_STREQ(YomiApiObjectCoderImpl::objectTypeOf(*c.object), c.objectType);
    auto back = roundTrip(YomiApiMessage(c.object, 5));
    ASSERT_TRUE(back && back->object);
    EXPECT_EQ(back->type, 5u);
    EXPECT_EQ(typeid(*back->object), typeid(*c.object));
    // Archiving the copy again gives the same fields: nothing was lost on the way.
    EXPECT_EQ(YomiApiObjectCoderImpl(back->object).encode(), YomiApiObjectCoderImpl(c.object).encode());
  }
  // Audio keeps the targetContentType 42 it was given and its full URL. A news object comes back
  // with no description and a targetContentType of 3.
  auto a = std::dynamic_pointer_cast<YomiApiAudioObject>(roundTrip(YomiApiMessage(audio, 5))->object);
  EXPECT_EQ(a->targetContentType, 42);
  EXPECT_EQ(a->url->toString(), "http://example.com/a?b=c");
  auto n = std::dynamic_pointer_cast<YomiApiNewsObject>(roundTrip(YomiApiMessage(news, 5))->object);
  EXPECT_FALSE(n->description.has_value());
  EXPECT_EQ(n->targetContentType, 3);
}

// Reads the archive as raw keys to show the layout the messenger sees. The message holds
// ApiVersion 1, type 4, and the coder's archive as data. The coder stores the class name, the
// fields, targetContentType 1 for audio, and the URL as an NSURL with NS.relative.
TEST_F(YomiObjectsTest, TheMessengerReadsTheArchiveKeysOfAMessage) {
  auto audio = YomiApiAudioObject::objectWithURLTitleDescriptionPreviewImageData(
      kit::Url::parse("http://m.com/s"), "a", std::nullopt, Data{7});
  Data bytes = kit::KeyedArchiver::archiveRootObject(Value(std::make_shared<YomiApiMessage>(audio, 4)));

  Value message = rawUnarchive(bytes);
  EXPECT_EQ(message["$classname"].toString(), "YomiApiMessage");
  EXPECT_EQ(message["ApiVersion"], Value(1));
  EXPECT_EQ(message["type"], Value(4));
  ASSERT_TRUE(message["object"].isData());
  Value coder = rawUnarchive(*message["object"].data());
  // Absent fields (the description) are written as references to "$null".
  EXPECT_TRUE(coder.contains("description"));
  EXPECT_EQ(coder, Value(Value::Dictionary{
                       {"$classname", Value("YomiApiObjectCoderImpl")},
                       {"objectType", Value("YomiApiAudioObject")},
                       {"ApiVersion", Value(1)},
                       {"title", Value("a")},
                       {"description", Value()},
                       {"targetContentType", Value(1)},
                       {"url", Value(Value::Dictionary{{"$classname", Value("NSURL")},
                                                       {"NS.relative", Value("http://m.com/s")}})},
                       {"previewImageData", Value(Data{7})}}));
}

// Common content is archived as a plain YomiApiObject, so only title, description and the message
// type survive; the layout, text and preview are gone from the copy.
TEST_F(YomiObjectsTest, CommonContentArchivesAsPlainObjectWithTitleAndDescription) {
  auto common = YomiApiCommonContentObject::objectWithLayoutTypeTextArrayPictureArrayPreviewImageData(
      2, std::vector<std::string>{"x"}, std::nullopt, Data{1});
  common->title = "T";
  common->description = "D";
  auto back = roundTrip(YomiApiMessage(common, 4));
  ASSERT_TRUE(back->object);
  EXPECT_EQ(typeid(*back->object), typeid(YomiApiObject));
  EXPECT_EQ(back->object->title, "T");
  EXPECT_EQ(back->object->description, "D");
  EXPECT_EQ(back->type, 4u);
}

// An object archive of version 0 gives an empty object of the named class. An unknown class name
// keeps the type but gives no object. A message of version 0 gives type 0 with no object. Fields
// of the wrong kind read as absent. A nested root that is not the coder gives no object.
TEST_F(YomiObjectsTest, ForeignArchivesReadAsTheirVersionAndKindsAllow) {
  // Version 0 of an object: an empty object of the named class.
  auto m = readMessage(messageArchive(
      1, 5, coderArchive({{"objectType", Value("YomiApiTextObject")}, {"ApiVersion", Value(0)},
                          {"title", Value("t")}, {"text", Value("x")}})));
  ASSERT_TRUE(m && m->object);
  auto text = std::dynamic_pointer_cast<YomiApiTextObject>(m->object);
  ASSERT_TRUE(text);
  EXPECT_FALSE(text->title || text->text);

  // An unknown class name: the message keeps its type but has no object.
  m = readMessage(messageArchive(1, 6, coderArchive({{"objectType", Value("NSFileWrapper")},
                                                     {"ApiVersion", Value(1)}})));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->type, 6u);
  EXPECT_FALSE(m->object);

  // A message of version 0 stays empty.
  m = readMessage(messageArchive(0, 5, coderArchive({{"objectType", Value("YomiApiObject")},
                                                     {"ApiVersion", Value(1)}})));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->type, 0u);
  EXPECT_FALSE(m->object);

  // Fields of the wrong kind read as absent rather than converted.
  m = readMessage(messageArchive(
      1, 5, coderArchive({{"objectType", Value("YomiApiImageObject")}, {"ApiVersion", Value(1)},
                          {"title", Value(12)}, {"data", Value("not bytes")},
                          {"previewImageData", Value(Data{7})}})));
  auto image = std::dynamic_pointer_cast<YomiApiImageObject>(m->object);
  ASSERT_TRUE(image);
  EXPECT_FALSE(image->title || image->data);
  EXPECT_EQ(image->previewImageData, Data{7});

  // The object bytes holding a class that is not the wrapper: no object.
  m = readMessage(messageArchive(1, 5, forgedArchive("NSObjectEvil", {{"x", Value(1)}})));
  ASSERT_TRUE(m);
  EXPECT_FALSE(m->object);
}

// objectWithDictionary returns null for a dictionary holding only a layout and a preview, a text
// list containing a number, pictures not given as a list, or a layout type given as text. Pictures
// with a numeric layout do make an object.
TEST_F(YomiObjectsTest, CommonContentDictionaryForm) {
  Data pic = {4, 5};
  struct Case {
    const char* name;
    Value::Dictionary dict;
    bool made;
  } cases[] = {
      {"layout and preview only", {{"layoutType", Value(1)}, {"previewimageData", Value(pic)}}, false},
      {"pictures and layout", {{"pictureArray", Value(Value::Array{Value(pic)})}, {"layoutType", Value(3)}}, true},
      {"text list holding a number", {{"textArray", Value(Value::Array{Value(1)})}}, false},
      {"pictures not a list", {{"pictureArray", Value(pic)}}, false},
      {"layout type as text", {{"textArray", Value(Value::Array{})}, {"layoutType", Value("1")}}, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(YomiApiCommonContentObject::objectWithDictionary(Value(c.dict)) != nullptr, c.made);
  }
  // From the pictures-and-layout case: layoutType 3 and one picture are kept, and textArray stays
  // absent.
  auto o = YomiApiCommonContentObject::objectWithDictionary(Value(cases[1].dict));
  EXPECT_EQ(o->layoutType, 3u);
  EXPECT_FALSE(o->textArray);
  ASSERT_TRUE(o->pictureDataArray);
  EXPECT_EQ(o->pictureDataArray->front(), pic);

  // toDictionary leaves absent fields out rather than writing empty ones, so reading that
  // dictionary back and converting it again gives the same dictionary.
  Value d = o->toDictionary();
  EXPECT_FALSE(d.contains("textArray"));
  EXPECT_FALSE(d.contains("previewimageData"));
  EXPECT_EQ(d["layoutType"].toInt(), 3);
  EXPECT_EQ(YomiApiCommonContentObject::objectWithDictionary(d)->toDictionary(), d);
}

}  // namespace
}  // namespace yomi_test
