#include "platform/services/TweetComposer.h"

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/PublicSuffixList.h"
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

bool isAsciiAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }
bool isHostCharacter(char c) { return isAsciiAlnum(c) || c == '-' || c == '.'; }

// The end of the host that starts at `from` (letters, digits, hyphens and dots, less a
// sentence's full stop after it), or `from` when it is no host the service links: one
// without a dot inside or whose last label is not a real top-level domain.
size_t hostEnd(std::string_view text, size_t from) {
  size_t end = from;
  while (end < text.size() && isHostCharacter(text[end])) ++end;
  while (end > from && text[end - 1] == '.') --end;
  const std::string_view host = text.substr(from, end - from);
  const size_t lastDot = host.rfind('.');
  if (lastDot == std::string_view::npos || host.front() == '.' || !isTopLevelDomain(host.substr(lastDot + 1)))
    return from;
  return end;
}

// Whether a host without a scheme may start at `i`: it is not the tail of a longer name,
// path, word or tag, so nothing glued to it comes before: a letter or digit of any
// script (or a mark on one), '-', '.', '_', '/', '@' (an e-mail address), '$' or '#'.
bool bareHostStartsAt(std::string_view text, size_t i) {
  if (!isAsciiAlnum(text[i])) return false;
  if (i == 0) return true;
  const char before = text[i - 1];
  if (isHostCharacter(before) || std::string_view("_/@$#").find(before) != std::string_view::npos) return false;
  if (static_cast<unsigned char>(before) < 0x80) return true;
  const gunichar cp = g_utf8_get_char(g_utf8_find_prev_char(text.data(), text.data() + i));
  return !g_unichar_isalnum(cp) && !g_unichar_ismark(cp);
}

// Where the service sees a link in valid UTF-8 text, as byte ranges. A link is "http://"
// or "https://" (in any case) not glued to a letter, digit, '@', '$' or '#' before it, or
// a bare host (see bareHostStartsAt) that is not the name before an address's '@'. Its
// host has a dot inside and ends in a real top-level domain; then comes whatever follows
// up to a space, a character outside ASCII and the Latin and Cyrillic letters, or the
// end. Punctuation that ends a sentence and a closing bracket the link did not open stay
// outside. Every byte is looked at a bounded number of times, however long the text.
std::vector<std::pair<size_t, size_t>> linkSpans(std::string_view text) {
  std::vector<std::pair<size_t, size_t>> spans;
  // The length of the scheme that starts at `i`, or 0.
  auto schemeAt = [&](size_t i) -> size_t {
    if (text[i] != 'h' && text[i] != 'H') return 0;
    std::string head(text.substr(i, 8));
    for (char& c : head) c = char(std::tolower(static_cast<unsigned char>(c)));
    return head.starts_with("https://") ? 8 : head.starts_with("http://") ? 7 : 0;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    size_t hostStart = i + schemeAt(i);
    if (hostStart > i) {
      if (i > 0 && (isAsciiAlnum(text[i - 1]) || std::string_view("@$#").find(text[i - 1]) != std::string_view::npos))
        continue;
    } else if (!bareHostStartsAt(text, i)) {
      continue;
    }
    const size_t host = hostEnd(text, hostStart);
    if (host == hostStart || (hostStart == i && host < text.size() && text[host] == '@')) continue;

    size_t end = host;
    while (end < text.size()) {
      const gunichar cp = g_utf8_get_char(text.data() + end);
      if (g_unichar_isspace(cp) || !((cp > 0x20 && cp < 0x7F) || (cp >= 0xC0 && cp <= 0x4FF))) break;
      end = size_t(g_utf8_next_char(text.data() + end) - text.data());
    }
    // Trailing punctuation leaves from the end; a ')' leaves while the link holds more
    // closing brackets than opening ones.
    const std::string_view whole = text.substr(i, end - i);
    const auto opened = std::count(whole.begin(), whole.end(), '(');
    auto closed = std::count(whole.begin(), whole.end(), ')');
    for (; end > host; --end) {
      const char last = text[end - 1];
      if (last == ')' && opened < closed) {
        --closed;
        continue;
      }
      if (std::string_view(".,;:!?'\"").find(last) == std::string_view::npos) break;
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
