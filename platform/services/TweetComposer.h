// The platform's tweet sheet: a compose sheet (in the caller's look) that posts its text
// and pictures to Twitter with the Twitter account saved in the account store. Twitter
// counts the composed text code point by code point, one of the Latin and
// general-punctuation ranges as one and any other as two, 280 in all; a link (with a
// scheme or without, its host ending in a real top-level domain) counts as the 23 of the
// service's wrapped link whatever its length, and an emoji made of several code points
// (a flag, an emoji with its skin tone or selector, a joined family, a keycap, a tag
// sequence) as one of two.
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
