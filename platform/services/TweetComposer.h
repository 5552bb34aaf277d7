// The platform's tweet sheet: a compose sheet (in the caller's look) that posts its text
// and pictures to Twitter with the Twitter account saved in the account store.
//
// What is counted, as Twitter counts it, 280 in all: the composed text, code point by
// code point, one of the Latin and general-punctuation ranges as one and any other as
// two; an emoji made of several code points (a flag, an emoji with its skin tone or
// selector, a joined family, a keycap, a tag sequence) as one of two; and each link as
// the 23 of the service's wrapped link, whatever its length. A link is what Twitter
// would wrap (see TweetLinks.h): an address with "http://" or "https://", or a bare
// host of Latin letters, whose host ends in a real top-level domain, with the path
// that belongs to it. A letter of another script may stand right before or after one
// ("です。example.com中国語"); an ASCII letter or digit, '@', '$' or '#' right before
// one makes it part of a word, name or tag, and it counts as text.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/ComposeSheet.h"

namespace kit {

class TweetComposer {
 public:
  static constexpr int kCharacterLimit = 280;
  static constexpr int kLinkLength = 23;
  static constexpr double kJpegQuality = 0.9;

  // Whether a tweet can be sent: a Twitter account is saved.
  static bool canSendTweet();
  // A sheet titled "Twitter" whose post goes out through TwitterPoster as the saved
  // account; without one the post fails with a message.
  static std::shared_ptr<ComposeSheet> make(ComposeSheet::Style style = {});
  // The length Twitter counts for `text`.
  static int weightedLength(const std::string& text);
};

}  // namespace kit
