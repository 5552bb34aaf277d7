// The URL protocol: share URLs and their limits, the large-data record, incoming
// request and result URLs, the query splitter and the protocol's Base64.
#include <gtest/gtest.h>

#include "app/harlune/YomiApiMessageAndUrlConverter.h"
#include "app/harlune/YomiBase64.h"
#include "app/harlune/YomiOpenApiUtility.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/KeyedArchive.h"
#include "tests/app/harlune/messenger/MessengerFixture.h"
#include "tests/fakes/messenger/YomiMessengerDouble.h"

namespace yomi_test {
namespace {

using Converter = YomiApiMessageAndUrlConverter;
using kit::Data;
using kit::Value;

// Splits a URL's query into a name-to-value map. A repeated name keeps its last value, and a URL
// with no query gives an empty map.
std::map<std::string, std::string> pairs(const kit::Url& url) {
  std::map<std::string, std::string> q;
  for (auto& item : kit::parseQuery(url.query.value_or(""))) q[item.name] = item.value;
  return q;
}

// Text fields travel Base64-encoded in protocol URLs, so expected values are built with the
// platform encoder.
std::string b64(const std::string& text) { return kit::Crypto::base64Encode(text); }

class YomiUrlProtocolTest : public MessengerTest {
 protected:
  // Setting the scheme here makes every share URL carry callback_name; the last share in
  // ShareUrlPairsAndLargeDataRecord checks that it is dropped once the store is reset.
  void SetUp() override {
    MessengerTest::SetUp();
    YomiApiDatastore::instance().setScheme(kProgramScheme);
  }
  // Wraps the object in a message of the given type, 5 unless told otherwise; an empty result
  // means the converter refused it.
  std::optional<kit::Url> share(std::shared_ptr<YomiApiObject> o, uint32_t type = 5) {
    return Converter::urlWithMessage(YomiApiMessage::messageWithObjectAndType(std::move(o), type));
  }
};

// Text takes 1536 UTF-16 units, so an emoji (two units) plus 1535 letters makes 1537 and is
// refused. Titles take 128 and descriptions 512. Image and file data take 5 MiB, that is 5 ×
// 1048576 bytes, and previews take 1 MiB. URLs take 512 characters; longUrl's fixed prefix is 13
// of them, so 499 more letters reach the limit exactly.
TEST_F(YomiUrlProtocolTest, SendingLimits) {
  const size_t MiB = 1048576;
  auto url = kit::Url::parse("http://e.com/p");
  auto image = [](size_t data, size_t preview) {
    return YomiApiImageObject::objectWithDataPreviewImageDataTitleDescription(Data(data, 1), Data(preview, 2), "t", "d");
  };
  auto extend = [](size_t data) {
    return YomiApiExtendObject::objectWithDataPreviewImageDataTitleDescription(Data(data, 1), std::nullopt, std::nullopt, std::nullopt);
  };
  auto text = [](std::string t) { return YomiApiTextObject::objectWithText(std::move(t)); };
  auto titled = [&](size_t title, size_t description) {
    auto o = text("x");
    o->title = std::string(title, 'T');
    o->description = std::string(description, 'D');
    return o;
  };
  auto link = [](std::optional<kit::Url> u, std::optional<std::string> title, size_t preview = 0) {
    return YomiApiNewsObject::objectWithURLTitleDescriptionPreviewImageData(
        u, title, std::nullopt, preview ? std::optional<Data>(Data(preview, 3)) : std::nullopt);
  };
  std::string han(1536, 'x');
  std::string longUrl = "http://e.com/" + std::string(512 - 13, 'p');

  // Only a named refusal leaves a log entry. The two common-content refusals marked "" are a text
  // over the limit and a second picture.
  struct Case {
    const char* name;
    std::shared_ptr<YomiApiObject> object;
    const char* refusal;  // nullptr: sent; "": refused without an entry
  } cases[] = {
      {"text at its limit", text(std::string(1536, 'a')), nullptr},
      {"text one over", text(std::string(1537, 'a')), "param error: text is too long"},
      {"text counted in UTF-16 units", text("😀" + std::string(1535, 'a')), "param error: text is too long"},
      {"empty text", text(""), "param error: text is nil"},
      {"title at its limit", titled(128, 512), nullptr},
      {"title one over", titled(129, 0), "param error: title is too long"},
      {"description one over", titled(1, 513), "param error: description is too long"},
      {"image and preview at their limits", image(5 * MiB, MiB), nullptr},
      {"image one byte over", image(5 * MiB + 1, 1), "param error: image data is too big"},
      {"preview one byte over", image(1, MiB + 1), "param error: preview image data is too big"},
      {"image without data", image(0, 1), "param error: image data is nil"},
      {"file at its limit", extend(5 * MiB), nullptr},
      {"file one byte over", extend(5 * MiB + 1), "param error: data is too big"},
      {"file without data", extend(0), "param error: data is nil"},
      {"news with empty title", link(url, ""), "param error: title is nil"},
      {"news without url", link(std::nullopt, "t"), "param error: url is nil"},
      {"url at its limit", link(kit::Url::parse(longUrl), "t", MiB), nullptr},
      {"url one over", link(kit::Url::parse(longUrl + "p"), "t"), "param error: url is too long"},
      {"news preview one byte over", link(url, "t", MiB + 1), "param error: preview image data is too big"},
      {"common with a text one over",
       YomiApiCommonContentObject::objectWithLayoutTypeTextArrayPictureArrayPreviewImageData(
           0, std::vector<std::string>{std::string(1537, 'c')}, std::nullopt, Data{1}),
       ""},
      {"common with two pictures",
       YomiApiCommonContentObject::objectWithLayoutTypeTextArrayPictureArrayPreviewImageData(
           0, std::nullopt, std::vector<Data>{Data{1}, Data{2}}, Data{1}),
       ""},
      {"common without preview",
       YomiApiCommonContentObject::objectWithLayoutTypeTextArrayPictureArrayPreviewImageData(
           0, std::vector<std::string>{"c"}, std::nullopt, std::nullopt),
       "param error: image data is nil"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Entries logged before this share are cut off, so only the entries it produced are compared.
    size_t before = logMessages().size();
    auto built = share(c.object);
    auto entries = logMessages();
    entries.erase(entries.begin(), entries.begin() + long(before));
    if (!c.refusal) {
      EXPECT_TRUE(built);
      EXPECT_TRUE(entries.empty());
    } else {
      EXPECT_FALSE(built);
      EXPECT_EQ(entries, *c.refusal ? std::vector<std::string>{c.refusal} : std::vector<std::string>{});
    }
  }
}

// Text fields ride in the query as Base64, and objectlocation points at the board. The preview
// image goes there instead, as the large-data record the double reads.
TEST_F(YomiUrlProtocolTest, ShareUrlPairsAndLargeDataRecord) {
  YomiMessengerDouble messenger;
  auto news = YomiApiNewsObject::objectWithURLTitleDescriptionPreviewImageData(
      kit::Url::parse("http://e.com/a?x=1"), "标题", "desc", Data{7, 7});
  auto url = share(news);
  ASSERT_TRUE(url);
  EXPECT_EQ(url->scheme, "myomiapi");
  EXPECT_EQ(url->host, "share");
  EXPECT_EQ(url->path, "/to_fri");
  EXPECT_EQ(pairs(*url), (std::map<std::string, std::string>{
                             {"src_type", "app"}, {"version", "1"}, {"callback_type", "scheme"},
                             {"file_type", "news"}, {"objectlocation", "pasteboard"},
                             {"callback_name", kProgramScheme}, {"title", b64("标题")},
                             {"description", b64("desc")}, {"url", b64("http://e.com/a?x=1")}}));
  EXPECT_EQ(messenger.largeData(), Value(Value::Dictionary{{"previewimagedata", Value(Data{7, 7})}}));

  // Type 4 adds its marker; types 2 and 5 give the same URL.
  auto text = YomiApiTextObject::objectWithText("hi");
  EXPECT_EQ(pairs(*share(text, 4))["messagetype"], "responsefromapp");
  EXPECT_EQ(share(text, 2), share(text, 5));
  EXPECT_FALSE(pairs(*share(text, 5)).count("messagetype"));
  // A text share carries its text in the URL itself, as Base64 in file_data.
  EXPECT_EQ(pairs(*share(text))["file_data"], b64("hi"));
  // A text share leaves the record of the last other share alone.
  EXPECT_EQ(messenger.largeData()["previewimagedata"], Value(Data{7, 7}));

  // A URL object with content type 7 has no file type name, so it goes out as unknown, and the
  // large-data record is reset to an empty dictionary.
  auto odd = YomiApiURLObject::objectWithURLTitleDescriptionPreviewImageDataTargetContentType(
      kit::Url::parse("http://e.com"), "t", std::nullopt, std::nullopt, 7);
  EXPECT_EQ(pairs(*share(odd))["file_type"], "unknown");
  EXPECT_EQ(messenger.largeData(), Value(Value::Dictionary{}));

  // Common content is archived whole into file_data of the large-data record; reading it back
  // gives the object's toDictionary() form.
  auto common = YomiApiCommonContentObject::objectWithLayoutTypeTextArrayPictureArrayPreviewImageData(
      2, std::vector<std::string>{"c"}, std::nullopt, Data{1});
  EXPECT_EQ(pairs(*share(common))["file_type"], "common");
  kit::Value stored = rawUnarchive(*messenger.largeData()["file_data"].data());
  EXPECT_EQ(stored, common->toDictionary());

  // After the reset the store has no scheme, so the URL carries no callback_name.
  YomiApiDatastore::instance().resetForTesting();
  EXPECT_FALSE(pairs(*share(text)).count("callback_name"));
}

// A result URL needs host response_from_yomi and an error value. The converter returns nothing
// when the query is missing, a query piece has no '=', the host is different or the request path
// is unknown.
TEST_F(YomiUrlProtocolTest, IncomingRequestAndResultUrls) {
  auto read = [](const std::string& text) { return Converter::messageWithUrl(kit::Url::parse(text)); };
  std::string base = std::string(kProgramScheme) + "://";

  EXPECT_FALSE(read(base + "response_from_yomi"));
  EXPECT_FALSE(read(base + "response_from_yomi?noequals"));
  EXPECT_FALSE(read(base + "elsewhere?error=0"));
  EXPECT_FALSE(read(base + "request_from_yomi/other?a=1"));

  // The result is type 6, with the error kept as the string that was sent; error_description
  // arrives as Base64 and is decoded.
  auto result = read(base + "response_from_yomi?error=0");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->type, 6u);
  auto r = std::dynamic_pointer_cast<YomiApiResultObject>(result->object);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->error, "0");
  EXPECT_FALSE(r->errorDescription);
  r = std::dynamic_pointer_cast<YomiApiResultObject>(
      read(base + "response_from_yomi?error=-2&error_description=" + b64("用户取消"))->object);
  EXPECT_EQ(r->errorDescription, "用户取消");

  // A pick request becomes type 3 with no object; a view request becomes type 1 with an object
  // chosen by file_type.
  auto pick = read(base + "request_from_yomi/pick?a=1");
  ASSERT_TRUE(pick);
  EXPECT_EQ(pick->type, 3u);
  EXPECT_FALSE(pick->object);

  auto view = read(base + "request_from_yomi/view?file_type=text&file_data=" + b64("hello") +
                   "&title=" + b64("t"));
  ASSERT_TRUE(view);
  EXPECT_EQ(view->type, 1u);
  auto t = std::dynamic_pointer_cast<YomiApiTextObject>(view->object);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->text, "hello");
  EXPECT_EQ(t->title, "t");

  // An image view takes its bytes from the large-data record, not from the URL. A preview stored
  // as a string is not data, so previewImageData stays unset.
  YomiApiDatastore::instance().setApiLargeData(
      Value::Dictionary{{"file_data", Value(Data{1, 2})}, {"previewimagedata", Value("not bytes")}});
  auto img = std::dynamic_pointer_cast<YomiApiImageObject>(
      read(base + "request_from_yomi/view?file_type=image")->object);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->data, (Data{1, 2}));
  EXPECT_FALSE(img->previewImageData);

  auto audio = std::dynamic_pointer_cast<YomiApiAudioObject>(
      read(base + "request_from_yomi/view?file_type=audio&title=" + b64("a") + "&url=" + b64("http://m.com/s"))->object);
  ASSERT_TRUE(audio);
  // An audio object gets target content type 1 and takes its URL from the Base64 url field.
  EXPECT_EQ(audio->targetContentType, 1);
  EXPECT_EQ(audio->url->toString(), "http://m.com/s");

  // An unknown file_type still yields a type 1 message, only without an object.
  auto unusable = read(base + "request_from_yomi/view?file_type=hologram");
  ASSERT_TRUE(unusable);
  EXPECT_EQ(unusable->type, 1u);
  EXPECT_FALSE(unusable->object);

  // The clipboard form reads the stored message only when asked to.
  YomiApiDatastore::instance().setApiMessage(YomiApiMessage::messageWithObject(YomiApiTextObject::objectWithText("s")));
  // Only the exact value true for NeedToGetData makes the converter read the stored message; the
  // value 1 does not.
  EXPECT_TRUE(Converter::messageWithUrlUsedClipboard(kit::Url::parse(base + "x?NeedToGetData=true")));
  EXPECT_FALSE(Converter::messageWithUrlUsedClipboard(kit::Url::parse(base + "x?NeedToGetData=1")));
}

// Each piece is cut at its first '=', so t keeps its trailing '='. b, which has no '=', is
// dropped, c keeps an empty value, and the later a=2 wins over a=1. e is neither percent-decoded
// nor has its '+' turned into a space.
TEST_F(YomiUrlProtocolTest, QuerySplitting) {
  auto d = YomiApiURLDecoder::decoderWithUrl(kit::Url::parse("s://h/p?a=1&b&c=&t=dGl0bGU=&a=2&e=%41+"));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->queryItem, (YomiApiQueryItems{{"a", "2"}, {"c", ""}, {"t", "dGl0bGU="}, {"e", "%41+"}}));
  EXPECT_EQ(d->host, "h");
  EXPECT_EQ(d->path, "/p");
  // A URL without a query gives an empty item list, and no URL gives no decoder.
  EXPECT_TRUE(YomiApiURLDecoder::decoderWithUrl(kit::Url::parse("s://h"))->queryItem.empty());
  EXPECT_FALSE(YomiApiURLDecoder::decoderWithUrl(std::nullopt));
}

TEST_F(YomiUrlProtocolTest, Base64EdgeCases) {
  auto decode = [](const std::string& s) { return base64_decode(s.data(), s.size()); };
  // Decoding skips every byte outside the standard alphabet, including line breaks and the
  // URL-safe '-' and '_'. It gives no result when nothing countable remains, empty input included.
  // Five characters leave one over after a group of four, which is too few for a byte. Two fills
  // after two characters give one byte, one fill after three gives two, and four fills alone give
  // a single zero byte.
  struct Case {
    const char* name;
    std::string text;
    std::optional<Data> bytes;
  } cases[] = {
      {"five alphabet characters", "QUJDR", std::nullopt},
      {"nothing countable", "\n\t*", std::nullopt},
      {"empty", "", std::nullopt},
      {"two characters, fill and a line break", "QQ\n==", Data{'A'}},
      {"four fill characters", "====", Data{0}},
      {"one fill", "QUI=", Data{'A', 'B'}},
      {"foreign bytes ignored", "QU*JD\xff", Data{'A', 'B', 'C'}},
      {"url-safe characters are foreign", "QU-_JD", Data{'A', 'B', 'C'}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode(c.text), c.bytes);
  }

  // Each byte is i·37+11 cut to 8 bits; because 37 is odd, all 100 values differ. Encoding makes 4
  // characters per 3 bytes, rounding up, so 34 groups give 136 characters with no line breaks, and
  // decoding returns the input.
  Data hundred(100);
  for (size_t i = 0; i < hundred.size(); ++i) hundred[i] = uint8_t(i * 37 + 11);
  std::string encoded = base64_encode(hundred.data(), hundred.size());
  EXPECT_EQ(encoded.size(), 136u);
  EXPECT_EQ(encoded.find('\n'), std::string::npos);
  EXPECT_EQ(decode(encoded), hundred);
  EXPECT_EQ(base64_encode(nullptr, 0), "");

  // No data encodes to an empty string, while no text gives no result. Bytes C3 28 are not valid
  // UTF-8 because 0x28 cannot follow the lead byte 0xC3, so decoding them to text fails.
  EXPECT_EQ(YomiOpenApiUtility::base64EncodedStringWithData(std::nullopt), "");
  EXPECT_FALSE(YomiOpenApiUtility::base64EncodedStringWithUTF8String(std::nullopt));
  EXPECT_EQ(YomiOpenApiUtility::UTF8StringWithBase64String(b64("中文")), "中文");
  EXPECT_FALSE(YomiOpenApiUtility::UTF8StringWithBase64String(kit::Crypto::base64Encode(Data{0xC3, 0x28})));
}

}  // namespace
}  // namespace yomi_test
