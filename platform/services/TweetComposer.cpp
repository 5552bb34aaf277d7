#include "platform/services/TweetComposer.h"

#include "platform/media/ImageCodec.h"
#include "platform/services/AccountStore.h"
#include "platform/services/TwitterPoster.h"

namespace kit {

namespace {

// The failure alert's text for a post that did not go out.
std::string describe(const TwitterPoster::Outcome& outcome) {
  if (outcome.errorCode == -1009) return "The Internet connection appears to be offline.";
  if (outcome.errorCode != 0) return "Twitter could not be reached.";
  if (outcome.pictureRefused) return "The picture could not be sent.";
  if (!outcome.message.empty()) return outcome.message;
  return "The tweet could not be sent.";
}

}  // namespace

bool TweetComposer::canSendTweet() { return AccountStore::canSendTweet(); }

int TweetComposer::weightedLength(const std::string& text) {
  int length = 0;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    uint32_t cp = c;
    size_t n = 1;
    if (c >= 0xF0 && i + 3 < text.size()) {
      cp = ((c & 0x07u) << 18) | ((text[i + 1] & 0x3Fu) << 12) | ((text[i + 2] & 0x3Fu) << 6) | (text[i + 3] & 0x3Fu);
      n = 4;
    } else if (c >= 0xE0 && i + 2 < text.size()) {
      cp = ((c & 0x0Fu) << 12) | ((text[i + 1] & 0x3Fu) << 6) | (text[i + 2] & 0x3Fu);
      n = 3;
    } else if (c >= 0xC0 && i + 1 < text.size()) {
      cp = ((c & 0x1Fu) << 6) | (text[i + 1] & 0x3Fu);
      n = 2;
    }
    const bool light = cp <= 0x10FF || (cp >= 0x2000 && cp <= 0x200D) || (cp >= 0x2010 && cp <= 0x201F) ||
                       (cp >= 0x2032 && cp <= 0x2037);
    length += light ? 1 : 2;
    i += n;
  }
  return length;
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
