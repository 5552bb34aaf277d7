// Turns a message into the URL that opens the messenger with a share, and the URLs by
// which the messenger opens the program back into messages. Short fields travel in the
// query as Base64; bulky ones in the large-data record on the shared board.
#pragma once

#include <memory>
#include <optional>

#include "app/harlune/YomiApiMessage.h"
#include "app/harlune/YomiApiURLEncoder.h"
#include "platform/foundation/Url.h"

class YomiApiMessageAndUrlConverter {
 public:
  // Sending limits: texts in UTF-16 units, data in bytes.
  static constexpr size_t kMaxTitle = 128;
  static constexpr size_t kMaxDescription = 512;
  static constexpr size_t kMaxText = 1536;
  static constexpr size_t kMaxUrl = 512;
  static constexpr size_t kMaxData = 5242880;
  static constexpr size_t kMaxPreview = 1048576;

  // The share URL, or nothing (with a log entry naming the refusal) when the message
  // breaks a limit. For every object but text the large-data record is written first.
  static std::optional<kit::Url> urlWithMessage(const std::shared_ptr<YomiApiMessage>& message);

  // A request or result URL from the messenger as a message; nothing for any other URL.
  static std::shared_ptr<YomiApiMessage> messageWithUrl(const std::optional<kit::Url>& url);
  static std::shared_ptr<YomiApiMessage> messageWithUrlNoClipboard(const std::optional<kit::Url>& url);
  // The message stored on the message board when the query asks for it ("NeedToGetData").
  static std::shared_ptr<YomiApiMessage> messageWithUrlUsedClipboard(const std::optional<kit::Url>& url);

  static std::shared_ptr<YomiApiMessage> messageWithRequestFromYomi(const YomiApiURLDecoder& decoder);
  static std::shared_ptr<YomiApiMessage> messageWithResponseFromYomi(const YomiApiURLDecoder& decoder);
  // The content object of a "/view" request, from the query and the large-data record.
  static std::shared_ptr<YomiApiObject> getObjectByUrl(const YomiApiURLDecoder& decoder);

  static std::optional<kit::Url> urlWithTextObjectType(const YomiApiTextObject& object, uint32_t type);
  static std::optional<kit::Url> urlWithExtendObjectType(const YomiApiExtendObject& object, uint32_t type);
  static std::optional<kit::Url> urlWithImageObjectType(const YomiApiImageObject& object, uint32_t type);
  static std::optional<kit::Url> urlWithURLObjectType(const YomiApiURLObject& object, uint32_t type);
  static std::optional<kit::Url> urlWithCommonContentObjectType(
      const YomiApiCommonContentObject& object, uint32_t type);
  // Adds the fixed pairs' companion for type 4 and builds "myomiapi://share/to_fri?...".
  static std::optional<kit::Url> urlWithQueryItemType(YomiApiQueryItems queryItem, uint32_t type);
  static void setTitleDescriptionToQueryItem(const std::optional<std::string>& title,
                                             const std::optional<std::string>& description,
                                             YomiApiQueryItems& queryItem);
  // Writes the large-data record with the keys whose value is present. False when the
  // board could not be written (the share must not go out pointing at an older record).
  static bool setPasteBoardPrevImageDataFiledata(const std::optional<kit::Data>& preview,
                                                 const std::optional<kit::Data>& fileData);
  static std::optional<std::string> smartURLString(const std::optional<kit::Url>& url);
};
