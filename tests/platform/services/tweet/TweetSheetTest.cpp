// The platform's tweet sheet: the can-send test, a photo and its text posted with the
// saved Twitter account to the loopback Twitter (media upload, then the status with the
// media id, each accepted by the double's own RFC 5849 check), a refused or redirected
// post that keeps the sheet and says what was not sent, Twitter's character count, and
// the double's check against a published signature.
#include <gtest/gtest.h>

#include <optional>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/ImageCodec.h"
#include "platform/services/AccountStore.h"
#include "platform/services/TweetComposer.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Keyboard.h"
#include "tests/fakes/twitter/FakeTwitter.h"
#include "tests/fakes/twitter/OAuthCheck.h"
#include "tests/platform/ui/views/UiTestSupport.h"
#include "tests/support/Waits.h"

using kit::ComposeSheet;
using kit::TweetComposer;
using kit_test::FakeTwitter;

namespace {

class TweetSheetTest : public kit_test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    fake = std::make_unique<FakeTwitter>();
    kit::Bundle::setInfoValueForTesting("TwitterHost", fake->account().host);
    kit::Bundle::setInfoValueForTesting("TwitterConsumerKey", fake->account().consumerKey);
    kit::Bundle::setInfoValueForTesting("TwitterConsumerSecret", fake->account().consumerSecret);
    kit::AccountStore::removeAllAccountsForTesting();
    root = std::make_shared<kit::ViewController>();
    window->setRootViewController(root);
  }
  void TearDown() override {
    for (auto& panel : kit::ModalPanel::visiblePanels()) panel->dismissWithClickedButtonIndex(0, false);
    window->setRootViewController(nullptr);
    root.reset();
    kit::AccountStore::removeAllAccountsForTesting();
    fake.reset();
    kit::Bundle::reload();
    UiTest::TearDown();
  }

  // Saves a Twitter account holding `token` and `secret`, as the login does.
  void saveAccount(const std::string& token, const std::string& secret) {
    bool answered = false;
    kit::AccountStore::saveAccountWithCredential({"", kit::AccountStore::kTypeTwitter, "camfan"}, {token, secret},
                                                 [&](bool, int) { answered = true; });
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return answered; }, 5));
  }
  // The sheet presented over the screen with a photo, its text typed.
  std::shared_ptr<ComposeSheet> present(const kit::Image& photo, const std::string& text) {
    auto sheet = TweetComposer::make();
    sheet->addImage(photo);
    sheet->setCompletionHandler([this](ComposeSheet::Result r) { result = r; });
    root->presentViewController(sheet, true);
    advance(ComposeSheet::kModalDuration + 0.05);
    kit::Keyboard::typeText(text);
    return sheet;
  }
  void tapOn(kit::View* v) {
    ASSERT_NE(v, nullptr);
    tap(v->convertPointToView(v->bounds().center(), nullptr));
  }
  // Runs the loop (replies come from the double's thread) and the clock (animations).
  [[nodiscard]] static bool waitFor(const std::function<bool()>& done) { return kit_test::waitTickingUntil(done); }

  std::unique_ptr<FakeTwitter> fake;
  std::shared_ptr<kit::ViewController> root;
  std::optional<ComposeSheet::Result> result;
};

kit::Image photo() { return kit::Image::filled(640, 480, {200, 90, 30, 255}); }

}  // namespace

TEST_F(TweetSheetTest, ATweetIsSentOnlyWithASavedAccount) {
  EXPECT_FALSE(TweetComposer::canSendTweet());
  auto sheet = present(photo(), "no account");
  tapOn(sheet->postButton());
  EXPECT_TRUE(waitFor([] { return !kit::ModalPanel::visiblePanels().empty(); }));
  EXPECT_TRUE(fake->postCalls().empty());
  EXPECT_EQ(root->presentedViewController(), sheet.get());

  saveAccount(fake->account().accessToken, fake->account().accessSecret);
  EXPECT_TRUE(TweetComposer::canSendTweet());
}

TEST_F(TweetSheetTest, ThePhotoAndTextGoOutSignedAsTheSavedAccount) {
  saveAccount(fake->account().accessToken, fake->account().accessSecret);
  auto sheet = present(photo(), "夕阳 & sea = 100%");
  EXPECT_EQ(sheet->titleLabel()->text(), "Twitter");
  EXPECT_FALSE(sheet->attachmentView()->isHidden());
  EXPECT_EQ(sheet->charactersLeft(), 280 - 17);  // the two Chinese characters count twice
  tapOn(sheet->postButton());
  EXPECT_TRUE(sheet->isSending());
  ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
  EXPECT_EQ(*result, ComposeSheet::Result::Done);
  EXPECT_EQ(root->presentedViewController(), nullptr);

  auto calls = fake->postCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].endpoint, "media/upload");
  EXPECT_EQ(calls[0].failure, "");
  kit::Image uploaded = kit::decodeImage(calls[0].media);
  EXPECT_EQ(uploaded.pixelWidth(), 640);
  EXPECT_EQ(uploaded.pixelHeight(), 480);
  EXPECT_EQ(calls[1].endpoint, "statuses/update");
  EXPECT_EQ(calls[1].failure, "");
  EXPECT_EQ(calls[1].status, "夕阳 & sea = 100%");
  EXPECT_EQ(calls[1].mediaIds, "710511363345354753");
  // Both were signed with the saved account's token; the secrets never reach the log.
  for (auto& call : calls) {
    auto oauth = kit_test::oauth_check::headerParameters(*call.request.header("Authorization"));
    ASSERT_TRUE(oauth);
    EXPECT_EQ(oauth->find("oauth_token")->second, fake->account().accessToken);
  }
  for (auto& line : logLines()) EXPECT_EQ(line.find(fake->account().accessSecret), std::string::npos) << line;
}

TEST_F(TweetSheetTest, ARefusedTweetKeepsTheSheetAndSaysWhy) {
  saveAccount("revoked-token", "revoked-secret");
  auto sheet = present(photo(), "try again");
  tapOn(sheet->postButton());
  ASSERT_TRUE(waitFor([] { return !kit::ModalPanel::visiblePanels().empty(); }));
  auto* alert = dynamic_cast<kit::AlertView*>(kit::ModalPanel::visiblePanels().back().get());
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->title(), "Cannot Send Tweet");
  EXPECT_EQ(alert->message(), "Could not authenticate you.");
  ASSERT_EQ(fake->postCalls().size(), 1u);
  EXPECT_EQ(fake->postCalls()[0].failure, "wrong access token");
  EXPECT_EQ(root->presentedViewController(), sheet.get());
  EXPECT_FALSE(sheet->isSending());
  EXPECT_EQ(sheet->textView()->text(), "try again");
  EXPECT_TRUE(sheet->postButton()->isEnabled());
  alert->dismissWithClickedButtonIndex(0, false);

  tapOn(sheet->cancelButton());
  ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
  EXPECT_EQ(*result, ComposeSheet::Result::Cancelled);
  EXPECT_EQ(root->presentedViewController(), nullptr);
}

// A post that did not go through keeps the sheet and says, in the user's words, what was
// not sent. A redirected status is not followed (the double sees it once): the page
// behind it would read as a posted tweet.
TEST_F(TweetSheetTest, AFailedPostSaysWhatWasNotSent) {
  using kit_test::Reply;
  const std::string upload = R"({"media_id":7,"media_id_string":"7"})";
  const std::string tweet = R"({"id":1,"id_str":"1","text":"x"})";
  auto redirected = [&](int status) {
    return std::vector<Reply>{Reply::json(upload), Reply::withStatus(status).header("Location", "/landed"),
                              Reply::json(tweet)};
  };
  struct Case {
    std::string what;
    std::vector<Reply> replies;  // one after the other, for whatever comes
    size_t requests;
    std::string message;
    bool keysLost = false;  // the account stays listed, its keychain entry is gone
  } cases[] = {
      {"status moved for good", redirected(301), 2, "The tweet could not be sent."},
      {"status found elsewhere", redirected(302), 2, "The tweet could not be sent."},
      {"status see other", redirected(303), 2, "The tweet could not be sent."},
      {"status moved for now", redirected(307), 2, "The tweet could not be sent."},
      {"an upload answered without a media id", {Reply::json(R"({"size":1200})")}, 1,
       "The picture could not be sent."},
      {"an account without its keys", {}, 0, "Log in to Twitter again: this account's keys are missing.", true},
  };
  saveAccount(fake->account().accessToken, fake->account().accessSecret);
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    fake.reset();
    fake = std::make_unique<FakeTwitter>();
    for (auto& reply : c.replies) fake->server().enqueue(reply);
    if (c.keysLost) {
      kit::AccountStore::removeAllAccountsForTesting();
      kit::AccountStore::addAccountForTesting({"lost", kit::AccountStore::kTypeTwitter, "camfan"});
    }
    result.reset();
    auto sheet = present(photo(), "sunset");
    tapOn(sheet->postButton());
    ASSERT_TRUE(waitFor([&] { return !kit::ModalPanel::visiblePanels().empty() || result.has_value(); }));
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(root->presentedViewController(), sheet.get());
    EXPECT_EQ(fake->server().requestCount(), c.requests);
    auto panels = kit::ModalPanel::visiblePanels();
    auto* alert = panels.empty() ? nullptr : dynamic_cast<kit::AlertView*>(panels.back().get());
    EXPECT_NE(alert, nullptr);
    if (alert) {
      EXPECT_EQ(alert->title(), "Cannot Send Tweet");
      EXPECT_EQ(alert->message(), c.message);
      alert->dismissWithClickedButtonIndex(0, false);
    }
    root->dismissViewController(false);
  }
}

TEST_F(TweetSheetTest, TwitterCountsCodePointsEmojiAndLinksAndTheLimitHoldsThePost) {
  const std::string thai = "ที่นี่";
  std::string thai70;
  for (int i = 0; i < 70; ++i) thai70 += thai;
  struct Case {
    std::string text;
    int length;
  } cases[] = {
      {"", 0}, {"sea", 3}, {"café", 4}, {"“quoted”", 8}, {"夕阳", 4}, {"字", 2}, {"😀", 2},
      // Every code point counts on its own, a mark as much as its letter: a letter with
      // two marks that have no composed form, an Arabic letter with shadda and fatha,
      // Thai with its vowel and tone marks. A mark that composes counts as its letter.
      {"x\u0302\u0304", 3}, {"x\u0302", 2}, {"\u0628\u0651\u064E", 3}, {thai70, 420}, {"cafe\u0301", 4},
      // Only an emoji and an emoji sequence count as one, of weight two: a flag, a skin
      // tone, a family joined by zero-width joiners, a keycap, an emoji presentation, a
      // tag sequence. A symbol that is an emoji only when asked to keeps its own weight.
      {"🇯🇵", 2}, {"🇯🇵🇺🇸", 4}, {"👍🏽", 2}, {"👨‍👩‍👧‍👦", 2}, {"1️⃣", 2}, {"#⃣", 2}, {"❤️", 2},
      {"🏴\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F", 2}, {"©", 1}, {"©️", 2}, {"1", 1},
      // An address counts as the service's wrapped link, whatever its own length, when
      // its host ends in a real top-level domain, with a scheme or without; the
      // punctuation after it and the text around it count as text.
      {"https://t.co/x", 23},
      {"see https://example.com/" + std::string(200, 'p') + ".", 4 + 23 + 1},
      {"(HTTP://Example.com/a?b=c#d)", 1 + 23 + 1},
      {"看https://example.com很好", 2 + 23 + 4},
      {"example.com", 23}, {"EXAMPLE.COM", 23}, {"example.xn--p1ai", 23},
      {"www.example.com/" + std::string(40, 'q'), 23},
      {"(see www.example.com/a_(b))).", 5 + 23 + 3},
      {"www.example.com/" + std::string(40000, ')'), 23 + 40000},
      {"Go to example.org, now.", 6 + 23 + 6},
      {"https://a.test", 14}, {"http://a.b", 10}, {"http:// and https://localhost", 29},
      {"index.html", 10}, {"a@example.com", 13}, {"$example.com", 12},
  };
  for (auto& c : cases) EXPECT_EQ(TweetComposer::weightedLength(c.text), c.length) << c.text.substr(0, 60);

  auto sheet = present(photo(), std::string(139, 'a') + std::string(47, 'b') + "夕阳夕阳夕阳夕阳夕阳夕阳夕阳夕阳夕阳夕阳夕阳夕阳");
  EXPECT_EQ(sheet->charactersLeft(), 280 - 186 - 48);
  EXPECT_TRUE(sheet->postButton()->isEnabled());
  kit::Keyboard::typeText(std::string(47, 'c'));
  EXPECT_EQ(sheet->charactersLeft(), -1);
  EXPECT_FALSE(sheet->postButton()->isEnabled());
  kit::Keyboard::deleteBackward();
  EXPECT_TRUE(sheet->postButton()->isEnabled());

  // A long address leaves room for the text; a short one takes its 23 all the same.
  sheet->textView()->setText("");
  kit::Keyboard::typeText("https://example.com/" + std::string(200, 'p') + " " + std::string(250, 'a'));
  EXPECT_EQ(sheet->charactersLeft(), 280 - 23 - 1 - 250);
  EXPECT_TRUE(sheet->postButton()->isEnabled());
  sheet->textView()->setText("");
  kit::Keyboard::typeText("https://t.co/x " + std::string(260, 'a'));
  EXPECT_EQ(sheet->charactersLeft(), -4);
  EXPECT_FALSE(sheet->postButton()->isEnabled());

  // Thai that looks like 140 characters is 420 to the service: too long to post.
  sheet->textView()->setText("");
  kit::Keyboard::typeText(thai70);
  EXPECT_EQ(sheet->charactersLeft(), 280 - 420);
  EXPECT_FALSE(sheet->postButton()->isEnabled());
}

// Links are found where the service finds them: what may stand before one, which letters
// a host takes with a scheme and without, the real top-level domain and what may follow
// it, the labels' lengths and dashes, the path's letters, brackets and endings, and the
// service's own short host. Each row is the whole text's count, a link weighing 23.
TEST_F(TweetSheetTest, LinksAreFoundWhereTheServiceFindsThem) {
  const std::string sentence = "twitter.comこれは日本語です。example.com中国語t.co/abcde";
  std::string randomurls;
  for (int i = 0; i < 7; ++i) randomurls += "randomurl";
  std::string accented64;
  for (int i = 0; i < 64; ++i) accented64 += "é";
  const std::string slug40 = "pbY2NfTZpbY2NfTZpbY2NfTZpbY2NfTZpbY2NfTZ";
  struct Case {
    std::string text;
    int length;
  } cases[] = {
      // A letter of another script does not glue to the link after it; an accented Latin
      // letter is the host's own.
      {sentence, 23 + 18 + 23 + 6 + 23}, {"test ELPAÍS.com", 5 + 23}, {"ñexample.com", 23},
      // Before a link: no '$', '#' or '@' (full-width ones too); no '-', '_', '.' or '/'
      // before one without a scheme, though a scheme may follow them.
      {"$twitter.com", 12}, {"#example.com", 12}, {"@example.com", 12}, {"＃example.com", 2 + 11},
      {"＠example.com", 2 + 11}, {"-example.com", 12}, {"_example.com", 12},
      {"x/example.com", 13}, {"(http://twitter.com", 1 + 23}, {"-http://example.com", 1 + 23},
      // A direction mark may stand right before a link (the Arabic letter mark weighs one,
      // the others two), also inside marks that wrap it.
      {"\u061Cexample.com", 1 + 23}, {"\u200Eexample.com", 2 + 23}, {"\u200Fexample.com", 2 + 23},
      {"\u202Aexample.com", 2 + 23}, {"\u202Bexample.com", 2 + 23}, {"\u202Cexample.com", 2 + 23},
      {"\u202Dexample.com", 2 + 23}, {"\u202Eexample.com", 2 + 23}, {"\u2066example.com", 2 + 23},
      {"\u2067example.com", 2 + 23}, {"\u2068example.com", 2 + 23}, {"\u2069example.com", 2 + 23},
      {"\u2066\u202Ahttp://foobar.پاکستان/\u202C\u2069", 2 + 2 + 23 + 2 + 2},
      // After a scheme a host may be written in any letters, its top-level domain too;
      // the longest host that ends in a real one is taken, and "xn--" is ASCII only.
      {"http://ああ.com", 23}, {"test http://foobar.みんな/", 5 + 23}, {"http://foobar.中国/", 23},
      {"http://foobar.پاکستان/", 23}, {"http://example.comだよね.comtest/x", 23 + 6 + 10},
      {"http://xn--ñ.com", 16},
      // A real top-level domain, not followed by an ASCII letter or digit, '@', '+' or '-'.
      {"example.comてすと", 23 + 6}, {"twitter.みんなです", 23 + 4}, {"long.test.tar.bz2", 17},
      {"name.al+lastname@foo.com", 24}, {"john.doe.gov@mail.com", 21}, {"http://domain.com-that-runs-on", 30},
      {"name.al-lastname.com", 23},
      // Every top-level domain of the list is one, also one it names only under rules for
      // the names below it ("org.za", not "za").
      {"test http://www.foo.org.za/foo/bar/688.1", 5 + 23},
      // Labels: at most 63 characters in punycode, no dash or underscore at either end, an
      // underscore only in a subdomain. No link starts inside a label that is too long.
      {randomurls + "s.com", 63 + 5}, {accented64 + ".com", 64 + 4}, {"http://" + std::string(63, 'a') + ".com", 23},
      {"http://" + std::string(64, 'a') + ".com", 7 + 64 + 4}, {"http://a_b.c-d.com", 23},
      {"http://twitter_underscore.com", 29}, {"http://-twitter.com", 19}, {"http://twitter-.com", 19},
      // Paths: the en dash, Latin and Cyrillic letters and brackets that close stay in;
      // sentence punctuation at the end stays out.
      {"see https://en.wikipedia.org/wiki/Hatfield–McCoy_feud please", 4 + 23 + 7},
      {"about https://en.wikipedia.org/wiki/Primer_(film).", 6 + 23 + 1}, {"http://example.com/путь", 23},
      {"http://example.com/a.,:!?'", 23 + 6},
      // The service's own short host takes letters and digits, at most 40, and the query
      // that follows them.
      {"http://t.co/pbY2NfTZ's", 23 + 2}, {"http://t.co/" + slug40, 23}, {"http://t.co/" + slug40 + "x", 12 + 41},
      {"text https://t.co/UqIyJAJTfo?amp=1", 5 + 23}, {"text https://t.co/UqIyJAJTfo?a=b#123", 5 + 23},
      {"text https://t.co/UqIyJAJTfo?a=b&c=d", 5 + 23},
  };
  for (auto& c : cases) EXPECT_EQ(TweetComposer::weightedLength(c.text), c.length) << c.text;

  // The sentence that runs into its links fills the tweet with 186 letters more: one
  // more letter and the post is held.
  auto sheet = present(photo(), sentence + " " + std::string(186, 'a'));
  EXPECT_EQ(sheet->charactersLeft(), 0);
  EXPECT_TRUE(sheet->postButton()->isEnabled());
  kit::Keyboard::typeText("a");
  EXPECT_EQ(sheet->charactersLeft(), -1);
  EXPECT_FALSE(sheet->postButton()->isEnabled());
}

// The double's check reproduces the HMAC-SHA1 example published with OAuth Core 1.0
// (appendix A.5), so it does not merely agree with the program's signer.
TEST_F(TweetSheetTest, TheDoublesCheckAcceptsThePublishedExampleAndNothingElse) {
  kit_test::oauth_check::Received example{
      "GET", "http", "photos.example.net", "/photos", "file=vacation.jpg&size=original", "", "",
      "OAuth realm=\"http://photos.example.net/\", oauth_consumer_key=\"dpf43f3p2l4k3l03\", "
      "oauth_token=\"nnch734d00sl2jdk\", oauth_signature_method=\"HMAC-SHA1\", "
      "oauth_signature=\"tR3%2BTy81lMeYAr%2FFid0kMTYa%2FWM%3D\", oauth_timestamp=\"1191242096\", "
      "oauth_nonce=\"kllo9940pd9333jh\", oauth_version=\"1.0\""};
  EXPECT_EQ(*kit_test::oauth_check::baseString(example),
            "GET&http%3A%2F%2Fphotos.example.net%2Fphotos&file%3Dvacation.jpg%26oauth_consumer_key%3Ddpf43f3p2l4k3l03"
            "%26oauth_nonce%3Dkllo9940pd9333jh%26oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D1191242096"
            "%26oauth_token%3Dnnch734d00sl2jdk%26oauth_version%3D1.0%26size%3Doriginal");
  EXPECT_EQ(kit_test::oauth_check::verify(example, "kd94hf93k423kf44", "pfkkdhi9sl3r4s00"), "");
  EXPECT_EQ(kit_test::oauth_check::verify(example, "kd94hf93k423kf44", "other"), "wrong signature");
  example.query = "file=vacation.jpg&size=large";
  EXPECT_EQ(kit_test::oauth_check::verify(example, "kd94hf93k423kf44", "pfkkdhi9sl3r4s00"), "wrong signature");
}
