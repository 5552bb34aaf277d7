#include "platform/services/TweetLinks.h"

#include <glib.h>
#include <idn2.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/foundation/PublicSuffixList.h"

namespace kit {

namespace {

constexpr size_t kNone = std::string_view::npos;
// The longest label a domain name may hold, in the ASCII form it is looked up in.
constexpr size_t kMaxLabel = 63;
// The longest path the service's own short host gives its links.
constexpr size_t kMaxShortPath = 40;

bool isAsciiAlnum(gunichar cp) {
  return (cp >= '0' && cp <= '9') || (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
}
bool isOneOf(gunichar cp, std::string_view set) { return cp < 0x80 && set.find(char(cp)) != std::string_view::npos; }

// The accented Latin letters and the marks that accent them.
bool isAccentedLatin(gunichar cp) {
  return (cp >= 0xC0 && cp <= 0xFF && cp != 0xD7 && cp != 0xF7) || (cp >= 0x100 && cp <= 0x24F) ||
         (cp >= 0x300 && cp <= 0x36F) || (cp >= 0x1E00 && cp <= 0x1EFF);
}
bool isCyrillic(gunichar cp) { return cp >= 0x400 && cp <= 0x4FF; }

// What a host is written in without a scheme: ASCII letters, digits, '-' and accented Latin.
bool isPlainHostCharacter(gunichar cp) { return isAsciiAlnum(cp) || cp == '-' || isAccentedLatin(cp); }

// What a host is written in after a scheme, and any top-level domain: also '_' and the
// letters, marks, digits and symbols of every script, but no space, punctuation or control.
bool isHostCharacter(gunichar cp) {
  if (cp < 0x80) return isAsciiAlnum(cp) || cp == '-' || cp == '_';
  switch (g_unichar_type(cp)) {
    case G_UNICODE_LOWERCASE_LETTER:
    case G_UNICODE_MODIFIER_LETTER:
    case G_UNICODE_OTHER_LETTER:
    case G_UNICODE_TITLECASE_LETTER:
    case G_UNICODE_UPPERCASE_LETTER:
    case G_UNICODE_SPACING_MARK:
    case G_UNICODE_ENCLOSING_MARK:
    case G_UNICODE_NON_SPACING_MARK:
    case G_UNICODE_DECIMAL_NUMBER:
    case G_UNICODE_LETTER_NUMBER:
    case G_UNICODE_OTHER_NUMBER:
    case G_UNICODE_CURRENCY_SYMBOL:
    case G_UNICODE_MODIFIER_SYMBOL:
    case G_UNICODE_MATH_SYMBOL:
    case G_UNICODE_OTHER_SYMBOL:
      return true;
    default:
      return false;
  }
}

// What, standing right before a link, makes it part of a word, a name or a tag: an ASCII
// letter or digit, '@', '$' or '#' (also full width). A letter of another script does
// not, nor does a direction mark (U+061C, U+200E, U+200F, U+202A-U+202E, U+2066-U+2069).
bool gluesToLink(gunichar cp) { return isAsciiAlnum(cp) || isOneOf(cp, "@$#") || cp == 0xFF20 || cp == 0xFF03; }

// What may follow a top-level domain: nothing that would make it a longer word, an
// address's name or a longer label.
bool mayFollowTopLevelDomain(gunichar cp) { return !isAsciiAlnum(cp) && !isOneOf(cp, "@+-"); }

bool isPathCharacter(gunichar cp) {
  return isAsciiAlnum(cp) || isOneOf(cp, "!*';:=+,.$/%#[]-_~&|@?") || cp == 0x2013 || isAccentedLatin(cp) ||
         isCyrillic(cp);
}
// What a path may end on: a letter, a digit, one of "=_#/+-" or a ')' (every ')' left in a
// path closes a '(' of its own), not the punctuation that ends a sentence.
bool isPathEnding(gunichar cp) {
  return isAsciiAlnum(cp) || isOneOf(cp, "=_#/+-)") || isAccentedLatin(cp) || isCyrillic(cp);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool isAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Whether a label of at most kMaxLabel code points stays within kMaxLabel once written in
// punycode. One that IDNA refuses for its characters (a symbol) is left to its code points.
bool fitsInPunycode(std::string_view label) {
  if (isAscii(label)) return label.size() <= kMaxLabel;
  char* ascii = nullptr;
  const int rc = idn2_to_ascii_8z(std::string(label).c_str(), &ascii, IDN2_NONTRANSITIONAL);
  const std::unique_ptr<char, decltype(&idn2_free)> owned(ascii, &idn2_free);
  if (rc == IDN2_OK) return std::strlen(ascii) <= kMaxLabel;
  return rc != IDN2_TOO_BIG_LABEL && rc != IDN2_PUNYCODE_BIG_OUTPUT && rc != IDN2_TOO_BIG_DOMAIN;
}

// Finds the links of one text. A link starts where nothing glues to it before; its host
// is the longest run of valid labels that ends in a real top-level domain; a port, a
// path and a query may follow. Each label is worked out once, so the count stays linear
// and costs about the same for any text.
class LinkFinder {
 public:
  explicit LinkFinder(std::string_view text) : text_(text) {}

  std::vector<std::pair<size_t, size_t>> spans() {
    std::vector<std::pair<size_t, size_t>> found;
    for (size_t i = 0; i < text_.size();) {
      const size_t end = linkEndFrom(i);
      if (end != kNone) {
        found.emplace_back(i, end);
        i = end;
      } else {
        i = next(i);
      }
    }
    return found;
  }

 private:
  // A label of a host as far as its letters tell: where it ends, whether a dot follows,
  // whether it holds '_', and whether its shape is valid: 1 to 63 code points, no '-' or
  // '_' at either end, ASCII when it starts "xn--". Whether it also fits in 63 letters of
  // punycode is asked only when the host could end past it.
  struct Label {
    size_t end = kNone;
    bool dotted = false;
    bool underscore = false;
    bool shaped = false;
  };

  gunichar at(size_t i) const { return g_utf8_get_char(text_.data() + i); }
  size_t next(size_t i) const { return size_t(g_utf8_next_char(text_.data() + i) - text_.data()); }
  size_t previous(size_t i) const {
    return size_t(g_utf8_find_prev_char(text_.data(), text_.data() + i) - text_.data());
  }

  // The length of the "http://" or "https://" (in any case) at `i`, or 0.
  size_t schemeLength(size_t i) const {
    if (text_[i] != 'h' && text_[i] != 'H') return 0;
    for (std::string_view scheme : {"http://", "https://"})
      if (equalsIgnoringCase(text_.substr(i, scheme.size()), scheme)) return scheme.size();
    return 0;
  }

  // Where the link that starts at `i` ends, or kNone.
  size_t linkEndFrom(size_t i) {
    const size_t scheme = schemeLength(i);
    if (!scheme && (i < refusedUntil_ || !isPlainHostCharacter(at(i)))) return kNone;
    if (i > 0) {
      const gunichar before = at(previous(i));
      if (gluesToLink(before) || (!scheme && isOneOf(before, "-_./"))) return kNone;
    }
    const size_t host = hostEnd(i + scheme, scheme > 0);
    if (host != kNone) return tailEnd(i + scheme, host);
    // A host without a scheme refused from here is refused from every later letter of
    // the same label (one too long stays too long from inside): the label is judged once,
    // where its link would start. A '-' starts none, so the letters after it still may.
    if (!scheme && at(i) != '-') refusedUntil_ = plainLabelEnd(i);
    return kNone;
  }

  // The end of the letters a host without a scheme is written in from `from` on.
  size_t plainLabelEnd(size_t from) const {
    while (from < text_.size() && isPlainHostCharacter(at(from))) from = next(from);
    return from;
  }

  // The label that starts at `from`. Scanning stops once it is too long to be valid.
  Label label(size_t from, bool schemed) const {
    Label l;
    size_t end = from, codePoints = 0;
    while (end < text_.size()) {
      const gunichar cp = at(end);
      if (!(schemed ? isHostCharacter(cp) : isPlainHostCharacter(cp))) break;
      if (++codePoints > kMaxLabel) return l;
      l.underscore = l.underscore || cp == '_';
      end = next(end);
    }
    l.end = end;
    l.dotted = end < text_.size() && text_[end] == '.';
    const std::string_view text = text_.substr(from, end - from);
    l.shaped = codePoints > 0 && !isOneOf(at(from), "-_") && !isOneOf(at(previous(end)), "-_") &&
               !(equalsIgnoringCase(text.substr(0, 4), "xn--") && !isAscii(text));
    return l;
  }

  // Whether the label `l` that starts at `from` fits in punycode.
  bool fits(size_t from, const Label& l) const { return fitsInPunycode(text_.substr(from, l.end - from)); }

  // The end of the longest real top-level domain that starts at `from` and is followed by
  // what may follow one, or kNone. One written in another script may run straight into
  // the next word ("みんなです"), so each of its prefixes up to the longest domain's
  // length is a candidate.
  size_t topLevelDomainEnd(size_t from) const {
    size_t found = kNone;
    size_t end = from;
    const size_t longest = longestTopLevelDomain();
    for (size_t codePoints = 0; end < text_.size() && codePoints < longest; ++codePoints) {
      if (!isHostCharacter(at(end))) break;
      end = next(end);
      if (end < text_.size() && !mayFollowTopLevelDomain(at(end))) continue;
      std::string candidate(text_.substr(from, end - from));
      if (!isAscii(candidate)) {
        gchar* lower = g_utf8_strdown(candidate.data(), gssize(candidate.size()));
        candidate = lower;
        g_free(lower);
      }
      if (isTopLevelDomain(candidate)) found = end;
    }
    return found;
  }

  // The end of the longest host from `from` whose last label is a real top-level
  // domain, or kNone: every label before it valid, the one just before it (the domain's
  // own name) without '_'. A host without a scheme can be tried from many places in one
  // run of labels; what lies past each dot is worked out once and kept.
  size_t hostEnd(size_t from, bool schemed) {
    const Label first = label(from, schemed);
    if (!first.shaped || !first.dotted) return kNone;
    // The labels past the first, by their shape, up to one the host cannot go past or
    // one whose answer is known.
    chain_.clear();
    size_t found = kNone;
    for (size_t start = first.end + 1;;) {
      if (!schemed) {
        if (auto known = known_.find(start); known != known_.end()) {
          found = known->second;
          break;
        }
      }
      const Label l = label(start, schemed);
      chain_.emplace_back(start, l);
      if (!l.shaped || !l.dotted) break;
      start = l.end + 1;
    }
    // From the deepest label back: the host ends at the deepest real top-level domain
    // reached through labels that fit in punycode. A label is converted only when such a
    // domain lies past it, so labels that lead to none cost no conversion.
    for (size_t k = chain_.size(); k-- > 0;) {
      const auto& [start, l] = chain_[k];
      if (found != kNone && !fits(start, l)) found = kNone;
      const bool nameWithoutUnderscore = !(k == 0 ? first : chain_[k - 1].second).underscore;
      if (found == kNone && nameWithoutUnderscore) found = topLevelDomainEnd(start);
      if (!schemed) known_[start] = found;
    }
    return found != kNone && fits(from, first) ? found : kNone;
  }

  // The end of the link whose host spans [hostStart, host): a port, then a path or a
  // query. The service's own short host takes only a path of up to 40 letters and
  // digits, and the query after it; a longer path is no link.
  size_t tailEnd(size_t hostStart, size_t host) {
    size_t end = host;
    if (equalsIgnoringCase(text_.substr(hostStart, host - hostStart), "t.co") && end < text_.size() &&
        text_[end] == '/') {
      size_t slug = end + 1;
      while (slug < text_.size() && isAsciiAlnum(gunichar(text_[slug]))) ++slug;
      if (slug - end - 1 > kMaxShortPath) return kNone;
      if (slug > end + 1) return slug < text_.size() && text_[slug] == '?' ? pathEnd(slug) : slug;
    }
    if (end < text_.size() && text_[end] == ':') {
      size_t port = end + 1;
      while (port < text_.size() && std::isdigit(static_cast<unsigned char>(text_[port]))) ++port;
      if (port > end + 1) end = port;
    }
    if (end >= text_.size() || (text_[end] != '/' && text_[end] != '?')) return end;
    return pathEnd(end);
  }

  // The end of the path or query that starts at `path` (its '/' or '?'). A bracket it
  // opens and closes stays in whole; a ')' it did not open, or a '(' it never closes,
  // ends it.
  size_t pathEnd(const size_t path) {
    size_t end = path;
    while (end < text_.size()) {
      const gunichar cp = at(end);
      if (cp == '(') {
        const size_t closed = closingBracket(end);
        if (closed == kNone) break;
        end = closed + 1;
      } else if (cp == ')' || !isPathCharacter(cp)) {
        break;
      } else {
        end = next(end);
      }
    }
    while (end > path && !isPathEnding(at(previous(end)))) end = previous(end);
    return end;
  }

  // Where the ')' that closes the '(' at `open` stands with only path characters
  // between, or kNone. Worked out for the whole text once, so that a path never looks
  // past a bracket twice.
  size_t closingBracket(size_t open) {
    if (!brackets_) {
      brackets_.emplace();
      std::vector<size_t> opened;
      for (size_t i = 0; i < text_.size(); i = next(i)) {
        const gunichar cp = at(i);
        if (cp == '(') {
          opened.push_back(i);
        } else if (cp == ')' && !opened.empty()) {
          (*brackets_)[opened.back()] = i;
          opened.pop_back();
        } else if (!isPathCharacter(cp)) {
          opened.clear();
        }
      }
    }
    const auto found = brackets_->find(open);
    return found == brackets_->end() ? kNone : found->second;
  }

  std::string_view text_;
  // The closing bracket of each '(' that has one (see closingBracket).
  std::optional<std::unordered_map<size_t, size_t>> brackets_;
  // For a host without a scheme: the end of the longest host from a label's start on,
  // as worked out before.
  std::unordered_map<size_t, size_t> known_;
  // Where no host without a scheme may start before (see linkEndFrom).
  size_t refusedUntil_ = 0;
  // The labels hostEnd walks, kept to spare an allocation for each.
  std::vector<std::pair<size_t, Label>> chain_;
};

}  // namespace

std::vector<std::pair<size_t, size_t>> tweetLinkSpans(std::string_view text) { return LinkFinder(text).spans(); }

}  // namespace kit
