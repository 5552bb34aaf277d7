#include "platform/services/TweetComposer.h"

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/media/ImageCodec.h"
#include "platform/services/AccountStore.h"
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

// The weight of text without links: one character a reader sees (a flag, an emoji with
// its skin tone or its joined family, a keycap, a letter with a mark of its own) is one
// character, of weight two when made of several.
int textWeight(std::string_view text) {
  int weight = 0;
  for (std::string_view cluster : graphemeClusters(text)) {
    const char* next = g_utf8_find_next_char(cluster.data(), cluster.data() + cluster.size());
    const bool single = next == nullptr || next == cluster.data() + cluster.size();
    weight += single && isLight(g_utf8_get_char_validated(cluster.data(), gssize(cluster.size()))) ? 1 : 2;
  }
  return weight;
}

bool isAsciiAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// Where the service sees a link in valid UTF-8 text, as byte ranges: "http://" or
// "https://" (in any case) not glued to a letter, digit, '@', '$' or '#' before it; a host
// with a dot inside; then whatever follows up to a space, a character outside ASCII and
// the Latin and Cyrillic letters, or the end. Punctuation that ends a sentence and a
// closing bracket the link did not open stay outside.
std::vector<std::pair<size_t, size_t>> linkSpans(std::string_view text) {
  std::vector<std::pair<size_t, size_t>> spans;
  // The length of the scheme that starts at `i`, or 0.
  auto schemeAt = [&](size_t i) -> size_t {
    std::string head(text.substr(i, 8));
    for (char& c : head) c = char(std::tolower(static_cast<unsigned char>(c)));
    return head.starts_with("https://") ? 8 : head.starts_with("http://") ? 7 : 0;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t scheme = schemeAt(i);
    if (scheme == 0) continue;
    if (i > 0 && (isAsciiAlnum(text[i - 1]) || std::string_view("@$#").find(text[i - 1]) != std::string_view::npos))
      continue;
    size_t hostEnd = i + scheme;
    while (hostEnd < text.size() && (isAsciiAlnum(text[hostEnd]) || text[hostEnd] == '-' || text[hostEnd] == '.'))
      ++hostEnd;
    while (hostEnd > i + scheme && text[hostEnd - 1] == '.') --hostEnd;  // a sentence's full stop
    const std::string_view host = text.substr(i + scheme, hostEnd - i - scheme);
    const size_t dot = host.find('.');
    if (dot == std::string_view::npos || dot == 0) continue;

    size_t end = hostEnd;
    while (end < text.size()) {
      const gunichar cp = g_utf8_get_char(text.data() + end);
      if (g_unichar_isspace(cp) || !((cp > 0x20 && cp < 0x7F) || (cp >= 0xC0 && cp <= 0x4FF))) break;
      end = size_t(g_utf8_next_char(text.data() + end) - text.data());
    }
    for (; end > hostEnd; --end) {
      const char last = text[end - 1];
      const std::string_view link = text.substr(i, end - i);
      const bool unopened = last == ')' && std::count(link.begin(), link.end(), '(') <
                                               std::count(link.begin(), link.end(), ')');
      if (!unopened && std::string_view(".,;:!?'\"").find(last) == std::string_view::npos) break;
    }
    spans.emplace_back(i, end);
    i = end - 1;
  }
  return spans;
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
  for (auto [start, end] : linkSpans(whole)) {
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
