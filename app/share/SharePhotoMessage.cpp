/*
 * Builds the SDK message objects for the messenger and chat apps and sends them at once. Pictures
 * go as full-quality JPEG data with a smaller preview or thumbnail, and links go as news or
 * web-page objects with a preview image. The chat picture sends and the chat answer share
 * chatPictureMessage for the full picture. They differ in thumbnail size, quality and scene or
 * response fields. The scaling helpers at the end fit images into a box before encoding.
 */
#include "app/share/SharePhotoMessage.h"

#include <algorithm>
#include <cmath>

#include "app/base/UIImageUtils.h"
#include "app/harlune/TJApi.h"
#include "app/harlune/TJApiObject.h"
#include "app/harlune/TJMediaMessage.h"
#include "app/harlune/YomiApi.h"
#include "app/harlune/YomiApiMessage.h"
#include "app/harlune/YomiApiObject.h"
#include "platform/foundation/Url.h"
#include "platform/media/ImageCodec.h"

namespace {

// JPEG qualities: the full picture at 1.0, the messenger preview at 0.1 and chat thumbnails at
// 0.5.
constexpr double kFullQuality = 1.0;
constexpr double kMessengerPreviewQuality = 0.1;
constexpr double kChatThumbQuality = 0.5;
// The answer's thumbnail fits in 80 x 120 and the link thumbnail in 150 x 150; both go through
// imageScaleToSize, which may enlarge.
constexpr double kAnswerThumbWidth = 80, kAnswerThumbHeight = 120;
constexpr double kLinkThumbSide = 150;

// Holds only the full-quality picture; each caller adds its own thumbnail.
std::shared_ptr<TJMediaMessage> chatPictureMessage(const kit::Image& image) {
  auto picture = TJImageObject::object();
  picture->imageData = kit::encodeJPEG(image, kFullQuality);
  auto message = TJMediaMessage::message();
  message->mediaObject = picture;
  return message;
}

}  // namespace

void SharePhotoMessage::sendYomiImageMessage(const kit::Image& image) {
  // The messenger gets the full JPEG, a 0.1-quality preview, and fixed literal title and
  // description strings.
  auto object = YomiApiImageObject::objectWithDataPreviewImageDataTitleDescription(
      kit::encodeJPEG(image, kFullQuality), kit::encodeJPEG(image, kMessengerPreviewQuality),
      std::string("title"), std::string("desc"));
  YomiApi::sendMessage(YomiApiMessage::messageWithObject(object));
}

void SharePhotoMessage::sendYomiNewsMessageWithTitleDescriptionUrlImage(
    const std::string& title, const std::string& description, const std::string& url,
    const kit::Image& image) {
  // The URL is parsed from text, and the whole image is encoded at full quality as the news
  // preview.
  auto object = YomiApiNewsObject::objectWithURLTitleDescriptionPreviewImageData(
      kit::Url::parse(url), title, description, kit::encodeJPEG(image, kFullQuality));
  YomiApi::sendMessage(YomiApiMessage::messageWithObject(object));
}

std::shared_ptr<SendMessageToTJReq> SharePhotoMessage::sendTovanuImageMessageBase(const kit::Image& image) {
  auto message = chatPictureMessage(image);
  // The thumbnail passes through getTovanuThumbImage, then is encoded at 0.5 quality.
  message->thumbData = kit::encodeJPEG(getTovanuThumbImage(image), kChatThumbQuality);
  auto request = std::make_shared<SendMessageToTJReq>();
  request->message = message;
  request->bText = false;
  return request;
}

void SharePhotoMessage::sendTovanuImageMessage(const kit::Image& image) {
  auto request = sendTovanuImageMessageBase(image);
  request->scene = 0;
  TJApi::sendReq(request);
}

void SharePhotoMessage::sendTovanuTimelineImageMessage(const kit::Image& image) {
  auto request = sendTovanuImageMessageBase(image);
  request->scene = 1;
  TJApi::sendReq(request);
}

void SharePhotoMessage::respTovanuImageMessage(const kit::Image& image) {
  auto message = chatPictureMessage(image);
  // Unlike the sends, the answer's thumbnail is fitted into 80 x 120 and encoded at 0.6.
  message->thumbData = kit::encodeJPEG(imageScaleToSize(image, kAnswerThumbWidth, kAnswerThumbHeight), 0.6);
  auto response = std::make_shared<GetMessageFromTJResp>();
  response->message = message;
  response->bText = false;
  response->errCode = 0;
  TJApi::sendResp(response);
}

void SharePhotoMessage::sendTovanuNewsDescriptionUrlImage(const std::string& title,
                                                          const std::string& description,
                                                          const std::string& url,
                                                          const kit::Image& image) {
  auto message = TJMediaMessage::message();
  message->title = title;
  message->description = description;
  // The link thumbnail is set as an image fitted into 150 x 150, with no quality step here.
  message->setThumbImage(imageScaleToSize(image, kLinkThumbSide, kLinkThumbSide));
  auto page = TJWebpageObject::object();
  page->webpageUrl = url;
  message->mediaObject = page;
  auto request = std::make_shared<SendMessageToTJReq>();
  request->message = message;
  request->bText = false;
  request->scene = 0;
  TJApi::sendReq(request);
}

kit::Image SharePhotoMessage::getTovanuThumbImage(const kit::Image& image) {
  kit::Size size = image.size();
  double w = size.width, h = size.height;
  kit::Image source = image;
  // An extreme shape is first cut to 3:1. A 900 x 100 picture (ratio 9) is asked for at 300 x 100,
  // and a 100 x 500 picture (ratio 5) at 100 x 300. A zero side skips its test.
  if (h > 0 && w / h > 3)
    source = UIImageUtils::thumbImageScaleToSize(image, {3 * h, h});
  else if (w > 0 && h / w > 3)
    source = UIImageUtils::thumbImageScaleToSize(image, {w, 3 * w});
  // Whatever the first step produced is then fitted into the kChatThumbSide square.
  return UIImageUtils::imageScaleToSize(source, {kChatThumbSide, kChatThumbSide});
}

kit::Image SharePhotoMessage::imageScaleToSize(const kit::Image& image, double width, double height) {
  kit::Size size = image.size();
  // An image without a positive size gives an empty image, which avoids dividing by zero.
  if (size.width <= 0 || size.height <= 0) return {};
  // The smaller factor keeps the aspect ratio. 400 x 300 into 80 x 120 takes min(0.2, 0.4) = 0.2
  // and gives 80 x 60. 40 x 30 into 150 x 150 takes 3.75 and gives 150 x 112.5.
  double factor = std::min(width / size.width, height / size.height);
  return scaleToSizeSize(image, size.width * factor, size.height * factor);
}

kit::Image SharePhotoMessage::scaleToSizeSize(const kit::Image& image, double width, double height) {
  // Sizes are rounded to whole pixels with at least 1: 112.5 becomes 113 and 0.3 becomes 1.
  int w = std::max(1, int(std::lround(width))), h = std::max(1, int(std::lround(height)));
  return image.drawnOnCanvas(w, h, kit::Rect(0, 0, w, h));
}
