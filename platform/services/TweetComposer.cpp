#include "platform/services/TweetComposer.h"

#include <glib.h>

#include <string_view>
#include <utility>
#include <vector>

#include "platform/media/ImageCodec.h"
#include "platform/services/AccountStore.h"
#include "platform/services/TweetLinks.h"
#include "platform/services/TwitterPoster.h"
#include "platform/ui/UnicodeText.h"

namespace kit {

namespace {

// A character the service counts as one: the Latin scripts, the general punctuation
// (spaces, dashes, quotes, primes); any other counts as two.
bool isLight(uint32_t cp) {
  return cp <= 0x10FF || (cp >= 0x2000 && cp <= 0x200D) || (cp >= 0x2010 && cp <= 0x201F) ||
         (cp >= 0x2032 && cp <= 0x2037);
}

// The weight of text without links: each code point by its own weight, except that an
// emoji, with all that makes it one (a flag's second half, its skin tone, its selector,
// a keycap, its tags, the emoji joined to it), weighs two. Other marks and letters that a
// reader sees as one character still count one by one.
int textWeight(std::string_view text) {
  int weight = 0;
  for (size_t at = 0; at < text.size();) {
    if (const size_t emoji = emojiLength(text, at)) {
      weight += 2;
      at += emoji;
      continue;
    }
    weight += isLight(g_utf8_get_char(text.data() + at)) ? 1 : 2;
    at = size_t(g_utf8_next_char(text.data() + at) - text.data());
  }
  return weight;
}

// The failure alert's text for a post that did not go out.
std::string describe(const TwitterPoster::Outcome& outcome) {
  if (outcome.errorCode == -1009) return "The Internet connection appears to be offline.";
  if (outcome.errorCode != 0) return "Twitter could not be reached.";
  if (outcome.pictureRefused) return "The picture could not be sent.";
  if (outcome.keysMissing) return "Log in to Twitter again: this account's keys are missing.";
  if (!outcome.message.empty()) return outcome.message;
  return "The tweet could not be sent.";
}

}  // namespace

bool TweetComposer::canSendTweet() { return AccountStore::canSendTweet(); }

int TweetComposer::weightedLength(const std::string& text) {
  // The service counts the composed form: a letter typed with a separate accent is the
  // accented letter.
  const std::string composed = composedText(text);
  const std::string_view whole = composed;
  int length = 0;
  size_t at = 0;
  for (auto [start, end] : tweetLinkSpans(whole)) {
    length += textWeight(whole.substr(at, start - at)) + kLinkLength;
    at = end;
  }
  return length + textWeight(whole.substr(at));
}

std::shared_ptr<ComposeSheet> TweetComposer::make(ComposeSheet::Style style) {
  if (style.title.empty()) style.title = "Twitter";
  style.failureTitle = "Cannot Send Tweet";
  auto sheet = std::make_shared<ComposeSheet>(std::move(style));
  sheet->setCharacterLimit(kCharacterLimit, &weightedLength);
  sheet->setSender([](const std::string& text, const std::vector<Image>& images,
                      ComposeSheet::SendDone done) -> std::function<void()> {
    auto account = TwitterPoster::savedAccount();
    if (!account) {
      done("There are no Twitter accounts configured.");
      return nullptr;
    }
    std::vector<Data> jpegs;
    for (const auto& image : images) jpegs.push_back(encodeJPEG(image, kJpegQuality));
    auto poster = TwitterPoster::post(*account, text, std::move(jpegs), [done](const TwitterPoster::Outcome& outcome) {
      done(outcome.posted ? std::string() : describe(outcome));
    });
    return [poster] { poster->cancel(); };
  });
  return sheet;
}

}  // namespace kit
