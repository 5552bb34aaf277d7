/*
 * Table-driven checks of the static helpers in OpenSdkBase and of the two reply readers,
 * OpenSdkRequest::handleResponseData and OpenSdkResponse::parseData. Each row pairs an input with
 * its expected output, and the failing row's input is printed alongside the message. One test also
 * scans the captured log to check that only the refused scheme writes an error line.
 */
#include <gtest/gtest.h>

#include "app/harlune/OpenSdkBase.h"
#include "app/harlune/OpenSdkRequest.h"
#include "app/harlune/OpenSdkResponse.h"
#include "tests/support/TestEnv.h"

using kit_test::KitTest;

class MicroblogUtilityTest : public KitTest {};

TEST_F(MicroblogUtilityTest, GetStringFromUrl) {
  struct Case {
    const char* text;
    const char* needle;
    std::optional<std::string> value;
  } cases[] = {
      {"http://r.test/#access_token=a%20b&openid=X", "access_token=", "a b"},
      {"http://r.test/#access_token=a&openid=X", "openid=", "X"},
      {"http://r.test/?code=101&checkType=error", "access_token=", std::nullopt},
      {"http://r.test/#nick=%E7%9B%B8%E6%9C%BA&x=1", "nick=", "相机"},
      {"http://r.test/#expires_in=&name=n", "expires_in=", ""},
      {"http://r.test/#nick=%FF", "nick=", std::nullopt},  // not UTF-8
  };
  for (auto& c : cases)
    EXPECT_EQ(OpenSdkBase::getStringFromUrlNeedle(c.text, c.needle), c.value) << c.text << " " << c.needle;
}

TEST_F(MicroblogUtilityTest, GenerateUrl) {
  struct Case {
    const char* base;
    kit::Value::Dictionary params;
    const char* url;
  } cases[] = {
      {"https://h.test/authorize", {{"a", "1"}, {"b", "x y&z"}}, "https://h.test/authorize?a=1&b=x%20y%26z"},
      {"https://h.test/p?x=1", {{"a", "1"}}, "https://h.test/p?x=1&a=1"},
      {"https://h.test/p", {{"pic", kit::Data{1, 2}}, {"n", 3}}, "https://h.test/p?n=3"},
      {"https://h.test/p", {}, "https://h.test/p?"},
  };
  for (auto& c : cases) EXPECT_EQ(OpenSdkBase::generateURLParamsHttpMethod(c.base, c.params), c.url);
}

TEST_F(MicroblogUtilityTest, UrlEncodedString) {
  struct Case {
    const char* text;
    const char* encoded;
  } cases[] = {
      {"AZaz09-._~", "AZaz09-._~"},
      {"a b&c=d/e", "a%20b%26c%3Dd%2Fe"},
      {"!*'();:@&=+$,/?%#[]", "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D"},
      {"é", "%C3%A9"},
      {"相", "%E7%9B%B8"},
  };
  for (auto& c : cases) EXPECT_EQ(OpenSdkBase::URLEncodedString(c.text), c.encoded);
  // Base64 of the two bytes "ab" is "YWI=", with one "=" of padding.
  EXPECT_EQ(OpenSdkBase::base64EncodedString({'a', 'b'}), "YWI=");
}

TEST_F(MicroblogUtilityTest, GenerateUrlWithType) {
  struct Case {
    std::optional<std::string> text;
    std::optional<std::string> url;
  } cases[] = {
      {"  open.test/api/x?a=1 ", "http://open.test/api/x?a=1"},
      {"HTTPS://open.test/p", "https://open.test/p"},
      {"http://open.test:8080/p", "http://open.test:8080/p"},
      {"ftp://open.test/p", std::nullopt},
      {" \t ", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (auto& c : cases) {
    auto url = OpenSdkBase::generateUrlWithType(c.text);
    EXPECT_EQ(url ? std::optional(url->toString()) : std::nullopt, c.url) << c.text.value_or("(nil)");
  }
  // Only the refused scheme is logged, in the error form.
  int errors = 0;
  // A line counts only if it starts with the error prefix and the source name and also contains
  // the scheme message. The ftp row is the only one that may produce such a line.
  for (auto& line : logLines())
    if (line.rfind("E>: OpenSdkBase.cpp(", 0) == 0 && line.find(") error:this is not a url scheme") != std::string::npos)
      ++errors;
  EXPECT_EQ(errors, 1);
}

TEST_F(MicroblogUtilityTest, GetQueryDict) {
  using Dict = std::map<std::string, std::string>;
  struct Case {
    const char* query;
    Dict dict;
  } cases[] = {
      {"a=1&b=x%3Dy", {{"a", "1"}, {"b", "x=y"}}},
      {"flag&a=1&b=2=3", {{"a", "1"}}},
      {"a=1&a=2", {{"a", "2"}}},
      {"c+d=e+f&n=%E7%9B%B8", {{"c+d", "e+f"}, {"n", "相"}}},
      {"", {}},
  };
  for (auto& c : cases) EXPECT_EQ(OpenSdkBase::getQueryDict(c.query), c.dict) << c.query;
}

TEST_F(MicroblogUtilityTest, ReplyReaders) {
  struct XmlCase {
    const char* reply;
    int errorNo;
  } xmlCases[] = {
      {"<root><ret>0</ret><errcode>0</errcode></root>", 0},
      {"<root><ret>4</ret><errcode>36</errcode></root>", 36},
      {"{\"ret\":0,\"errcode\":0}", -1},
      {"</errcode>7<errcode>", -1},  // the closing tag before the opening one
      {"<errcode>5", -1},
  };
  for (auto& c : xmlCases)
    EXPECT_EQ(OpenSdkRequest::handleResponseData(kit::Data(c.reply, c.reply + strlen(c.reply))), c.errorNo) << c.reply;

  struct JsonCase {
    const char* reply;
    int result, ret, errcode;
    bool hasData;
  } jsonCases[] = {
      {R"({"ret":0,"errcode":0,"msg":"ok","data":{"hasnext":1}})", 0, 0, 0, true},
      {R"({"ret":0,"data":null})", 1, 0, 0, false},
      {R"({"ret":3,"errcode":1,"data":{}})", 2, 3, 1, false},
      {R"({"ret":"0","errcode":"5"})", 0, 0, 5, false},
      {"<root><ret>0</ret></root>", 0, 0, 0, false},
  };
  for (auto& c : jsonCases) {
    OpenSdkResponse r;
    EXPECT_EQ(r.parseData(c.reply), c.result) << c.reply;
    EXPECT_EQ(r.ret(), c.ret) << c.reply;
    EXPECT_EQ(r.errcode(), c.errcode) << c.reply;
    EXPECT_EQ(r.responseDict().has_value(), c.hasData) << c.reply;
  }
}
