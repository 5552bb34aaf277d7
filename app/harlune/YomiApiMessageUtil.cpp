/*
 * Forwards both directions of message and URL conversion unchanged to the converter, so callers
 * reach it through these two static calls.
 */
#include "app/harlune/YomiApiMessageUtil.h"

#include "app/harlune/YomiApiMessageAndUrlConverter.h"

std::shared_ptr<YomiApiMessage> YomiApiMessageUtil::messageWithURL(const std::optional<kit::Url>& url) {
  return YomiApiMessageAndUrlConverter::messageWithUrl(url);
}

std::optional<kit::Url> YomiApiMessageUtil::URLWithMessage(const std::shared_ptr<YomiApiMessage>& message) {
  return YomiApiMessageAndUrlConverter::urlWithMessage(message);
}
