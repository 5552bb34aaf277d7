// Pictures and links handed to the firm's messenger and chat apps as their SDKs'
// message objects, and the answer to the chat app's picture request. The SDKs store the
// message and switch to the other app; their answers are not looked at.
#pragma once

#include <memory>
#include <string>

#include "platform/media/Image.h"

class SendMessageToTJReq;

class SharePhotoMessage {
 public:
  // Chat thumbnails fit inside this square.
  static constexpr double kChatThumbSide = 200;

  static void sendYomiImageMessage(const kit::Image& image);
  static void sendYomiNewsMessageWithTitleDescriptionUrlImage(const std::string& title,
                                                              const std::string& description,
                                                              const std::string& url,
                                                              const kit::Image& image);
  // Scene 0 (a chat) and scene 1 (the timeline).
  static void sendTovanuImageMessage(const kit::Image& image);
  static void sendTovanuTimelineImageMessage(const kit::Image& image);
  // The request holding the picture message, scene not set.
  static std::shared_ptr<SendMessageToTJReq> sendTovanuImageMessageBase(const kit::Image& image);
  static void respTovanuImageMessage(const kit::Image& image);
  static void sendTovanuNewsDescriptionUrlImage(const std::string& title,
                                                const std::string& description,
                                                const std::string& url, const kit::Image& image);

  // A very wide or tall picture is cut to 3:1 around its centre, then fitted (never
  // enlarged) into 200 x 200.
  static kit::Image getTovanuThumbImage(const kit::Image& image);
  // Scaled to fit inside width x height; small images are enlarged.
  static kit::Image imageScaleToSize(const kit::Image& image, double width, double height);
  // Redrawn at exactly width x height (scale 1).
  static kit::Image scaleToSizeSize(const kit::Image& image, double width, double height);
};
