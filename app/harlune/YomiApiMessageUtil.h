// The two-operation front of the messenger URL converter.
#pragma once

#include <memory>
#include <optional>

#include "app/harlune/YomiApiMessage.h"
#include "platform/foundation/Url.h"

class YomiApiMessageUtil {
 public:
  static std::shared_ptr<YomiApiMessage> messageWithURL(const std::optional<kit::Url>& url);
  static std::optional<kit::Url> URLWithMessage(const std::shared_ptr<YomiApiMessage>& message);
};
