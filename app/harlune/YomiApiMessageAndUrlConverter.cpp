/*
 * Checks a message's object against the sending limits, picks a builder by the object's class, and
 * builds a myomiapi share URL. Its query carries the fixed pairs, the Base64 title and
 * description, and either Base64 text or a marker that the bulky data sits in the large-data
 * record, which is written before the URL is made. Incoming URLs take the reverse path. The
 * decoder's host selects a request or a result. A view request rebuilds its object from file_type,
 * the Base64 query fields and, for every kind but text, the stored record.
 */
#include "app/harlune/YomiApiMessageAndUrlConverter.h"

#include <typeinfo>

#include "app/harlune/YomiApiDatastore.h"
#include "app/harlune/YomiApiLog.h"
#include "app/harlune/YomiOpenApiUtility.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/services/TextLength.h"

using Converter = YomiApiMessageAndUrlConverter;

namespace {
constexpr const char* kRequestHost = "request_from_yomi";
constexpr const char* kResponseHost = "response_from_yomi";
constexpr const char* kPreviewKey = "previewimagedata";
constexpr const char* kFileDataKey = "file_data";

// Limits count UTF-16 units, so a character outside the Basic Multilingual Plane, such as an
// emoji, counts as 2 toward kMaxText.
size_t units(const std::string& text) { return kit::utf16Length(text); }

template <class T>
bool isExactly(const YomiApiObject& o) {
  // Compares dynamic types, so a derived object never passes as its base here; an image object is
  // not taken for an extend object.
  return typeid(o) == typeid(T);
}

// The pairs of every share URL, with the object's title and description.
YomiApiQueryItems basePairs(const char* fileType, const YomiApiObject& object) {
  YomiApiQueryItems q = {{"src_type", "app"},
                         {"version", "1"},
                         {"callback_type", "scheme"},
                         {"file_type", fileType}};
  // callback_name appears only once a scheme has been registered with the datastore.
  if (auto scheme = YomiApiDatastore::instance().scheme()) q["callback_name"] = *scheme;
  Converter::setTitleDescriptionToQueryItem(object.title, object.description, q);
  return q;
}

const char* fileTypeOf(int32_t targetContentType) {
  switch (targetContentType) {
    case YomiApiTargetContentURL: return "url";
    case YomiApiTargetContentAudio: return "audio";
    case YomiApiTargetContentVideo: return "video";
    case YomiApiTargetContentNews: return "news";
    default: return "unknown";
  }
}

// The data and preview tests of extend and image objects, with the words of each kind.
bool extendWithinLimits(const YomiApiExtendObject& o, bool image) {
  // Missing and empty data are both refused. The image variant only changes the log wording, and
  // both kinds share the 5 MiB and 1 MiB limits.
  if (!o.data || o.data->empty()) {
    if (image)
      YOMI_API_LOG("param error: image data is nil");
    else
      YOMI_API_LOG("param error: data is nil");
    return false;
  }
  if (o.data->size() > Converter::kMaxData) {
    if (image)
      YOMI_API_LOG("param error: image data is too big");
    else
      YOMI_API_LOG("param error: data is too big");
    return false;
  }
  if (o.previewImageData && o.previewImageData->size() > Converter::kMaxPreview) {
    YOMI_API_LOG("param error: preview image data is too big");
    return false;
  }
  return true;
}

std::optional<kit::Url> extendUrl(const YomiApiExtendObject& o, const char* fileType, uint32_t type) {
  auto q = basePairs(fileType, o);
  q["objectlocation"] = "pasteboard";
  // The record is written before the URL is built, and a failed write yields no URL, so a share is
  // never sent to read a record that was not stored.
  if (!Converter::setPasteBoardPrevImageDataFiledata(o.previewImageData, o.data)) return std::nullopt;
  return Converter::urlWithQueryItemType(std::move(q), type);
}

std::optional<kit::Data> recordData(const std::optional<kit::Value::Dictionary>& record,
                                    const char* key) {
  if (!record) return std::nullopt;
  auto it = record->find(key);
  // A missing record, a missing key or a value that is not data all give nothing.
  if (it == record->end() || !it->second.isData()) return std::nullopt;
  return *it->second.data();
}

std::optional<std::string> queryText(const YomiApiURLDecoder& d, const char* key) {
  auto it = d.queryItem.find(key);
  if (it == d.queryItem.end()) return std::nullopt;
  // Query values arrive Base64-encoded; an absent key gives nothing without decoding.
  return YomiOpenApiUtility::UTF8StringWithBase64String(it->second);
}
}  // namespace

std::optional<kit::Url> Converter::urlWithMessage(const std::shared_ptr<YomiApiMessage>& message) {
  if (!message) return std::nullopt;
  const auto& object = message->object;
  if (!object) {
    YOMI_API_LOG("param error: object is nil");
    return std::nullopt;
  }
  if (object->title && units(*object->title) > kMaxTitle) {
    YOMI_API_LOG("param error: title is too long");
    return std::nullopt;
  }
  if (object->description && units(*object->description) > kMaxDescription) {
    YOMI_API_LOG("param error: description is too long");
    return std::nullopt;
  }
  const YomiApiObject& o = *object;
  // Title and description limits apply to every kind before dispatch; the per-kind builders check
  // only their own fields.
  if (isExactly<YomiApiTextObject>(o))
    return urlWithTextObjectType(static_cast<const YomiApiTextObject&>(o), message->type);
  if (isExactly<YomiApiExtendObject>(o))
    return urlWithExtendObjectType(static_cast<const YomiApiExtendObject&>(o), message->type);
  if (isExactly<YomiApiImageObject>(o))
    return urlWithImageObjectType(static_cast<const YomiApiImageObject&>(o), message->type);
  // dynamic_cast, unlike the exact checks, accepts any class derived from YomiApiURLObject, and
  // each goes out with the file type of its targetContentType.
  if (auto* link = dynamic_cast<const YomiApiURLObject*>(&o))
    return urlWithURLObjectType(*link, message->type);
  if (isExactly<YomiApiCommonContentObject>(o))
    return urlWithCommonContentObjectType(static_cast<const YomiApiCommonContentObject&>(o),
                                          message->type);
  // An object of any other class yields no URL, and nothing is logged.
  return std::nullopt;
}

std::optional<kit::Url> Converter::urlWithTextObjectType(const YomiApiTextObject& o, uint32_t type) {
  // Text is the only kind that needs no board write; its content travels Base64-encoded in
  // file_data.
  if (!o.text || o.text->empty()) {
    YOMI_API_LOG("param error: text is nil");
    return std::nullopt;
  }
  if (units(*o.text) > kMaxText) {
    YOMI_API_LOG("param error: text is too long");
    return std::nullopt;
  }
  auto encoded = YomiOpenApiUtility::base64EncodedStringWithUTF8String(o.text);
  if (!encoded) return std::nullopt;
  auto q = basePairs("text", o);
  // file_data here holds the text itself. The other kinds use the same name as a key in the
  // large-data record instead.
  q["file_data"] = *encoded;
  return urlWithQueryItemType(std::move(q), type);
}

std::optional<kit::Url> Converter::urlWithExtendObjectType(const YomiApiExtendObject& o,
                                                           uint32_t type) {
  if (!extendWithinLimits(o, false)) return std::nullopt;
  return extendUrl(o, "file", type);
}

std::optional<kit::Url> Converter::urlWithImageObjectType(const YomiApiImageObject& o,
                                                          uint32_t type) {
  if (!extendWithinLimits(o, true)) return std::nullopt;
  return extendUrl(o, "img", type);
}

std::optional<kit::Url> Converter::urlWithURLObjectType(const YomiApiURLObject& o, uint32_t type) {
  // The preview is checked first, so an oversized preview is reported even when the title or URL
  // is also missing.
  if (o.previewImageData && o.previewImageData->size() > kMaxPreview) {
    YOMI_API_LOG("param error: preview image data is too big");
    return std::nullopt;
  }
  // Unlike the other kinds, a link share requires a non-empty title.
  if (!o.title || o.title->empty()) {
    YOMI_API_LOG("param error: title is nil");
    return std::nullopt;
  }
  auto link = smartURLString(o.url);
  if (!link || link->empty()) {
    YOMI_API_LOG("param error: url is nil");
    return std::nullopt;
  }
  if (units(*link) > kMaxUrl) {
    YOMI_API_LOG("param error: url is too long");
    return std::nullopt;
  }
  auto q = basePairs(fileTypeOf(o.targetContentType), o);
  q["url"] = *YomiOpenApiUtility::base64EncodedStringWithUTF8String(link);
  q["objectlocation"] = "pasteboard";
  // The record is replaced with one holding only the preview, or empty when there is none, so file
  // data an earlier share left on the board is dropped.
  if (!setPasteBoardPrevImageDataFiledata(o.previewImageData, std::nullopt)) return std::nullopt;
  return urlWithQueryItemType(std::move(q), type);
}

std::optional<kit::Url> Converter::urlWithCommonContentObjectType(
    const YomiApiCommonContentObject& o, uint32_t type) {
  size_t texts = o.textArray ? o.textArray->size() : 0;
  size_t pictures = o.pictureDataArray ? o.pictureDataArray->size() : 0;
  // A common-content share needs a non-empty preview and at least one text or one picture, and
  // both failures log the same words.
  if (!o.previewImageData || o.previewImageData->empty() || (texts == 0 && pictures == 0)) {
    YOMI_API_LOG("param error: image data is nil");
    return std::nullopt;
  }
  if (o.previewImageData->size() > kMaxPreview) {
    YOMI_API_LOG("param error: preview image data is too big");
    return std::nullopt;
  }
  // At most one text and one picture are allowed; these refusals and the two below log nothing.
  if ((o.title && units(*o.title) > kMaxTitle) || texts > 1 || pictures > 1) return std::nullopt;
  if (texts == 1 && units(o.textArray->front()) > kMaxText) return std::nullopt;
  if (pictures == 1 && o.pictureDataArray->front().size() > kMaxData) return std::nullopt;

  auto q = basePairs("common", o);
  q["objectlocation"] = "pasteboard";
  // The whole object, converted to a dictionary and archived, goes into file_data; no separate
  // preview is written, because the archive carries the preview field.
  kit::Data archived = kit::KeyedArchiver::archiveRootObject(o.toDictionary());
  if (!setPasteBoardPrevImageDataFiledata(std::nullopt, archived)) return std::nullopt;
  return urlWithQueryItemType(std::move(q), type);
}

std::optional<kit::Url> Converter::urlWithQueryItemType(YomiApiQueryItems queryItem, uint32_t type) {
  // Only type 4 marks the share as the program's answer to a pick request. Every other type, 2 and
  // 5 included, produces the same URL.
  if (type == YomiApiMessageTypeResponse) queryItem["messagetype"] = "responsefromapp";
  return YomiApiURLEncoder::urlWithSchemeHostPathQueryItem("myomiapi", "share", "/to_fri",
                                                           queryItem);
}

void Converter::setTitleDescriptionToQueryItem(const std::optional<std::string>& title,
                                               const std::optional<std::string>& description,
                                               YomiApiQueryItems& queryItem) {
  if (auto t = YomiOpenApiUtility::base64EncodedStringWithUTF8String(title)) queryItem["title"] = *t;
  if (auto d = YomiOpenApiUtility::base64EncodedStringWithUTF8String(description))
    queryItem["description"] = *d;
}

bool Converter::setPasteBoardPrevImageDataFiledata(const std::optional<kit::Data>& preview,
                                                   const std::optional<kit::Data>& fileData) {
  kit::Value::Dictionary record;
  if (preview) record[kPreviewKey] = kit::Value(*preview);
  if (fileData) record[kFileDataKey] = kit::Value(*fileData);
  // Even with neither value present, an empty dictionary is stored, replacing any earlier record.
  if (YomiApiDatastore::instance().setApiLargeData(record) == 0) return true;
  YOMI_API_LOG("param error: large data could not be stored");
  return false;
}

std::optional<std::string> Converter::smartURLString(const std::optional<kit::Url>& url) {
  if (!url) return std::nullopt;
  return url->toString();
}

std::shared_ptr<YomiApiMessage> Converter::messageWithUrl(const std::optional<kit::Url>& url) {
  return messageWithUrlNoClipboard(url);
}

std::shared_ptr<YomiApiMessage> Converter::messageWithUrlNoClipboard(const std::optional<kit::Url>& url) {
  auto decoder = YomiApiURLDecoder::decoderWithUrl(url);
  // A URL that does not parse, or that lacks a host or query pairs, gives null before the host is
  // compared.
  if (!decoder || decoder->host.empty() || decoder->queryItem.empty()) return nullptr;
  if (decoder->host == kRequestHost) return messageWithRequestFromYomi(*decoder);
  if (decoder->host == kResponseHost) return messageWithResponseFromYomi(*decoder);
  return nullptr;
}

std::shared_ptr<YomiApiMessage> Converter::messageWithUrlUsedClipboard(const std::optional<kit::Url>& url) {
  auto decoder = YomiApiURLDecoder::decoderWithUrl(url);
  if (!decoder) return nullptr;
  auto it = decoder->queryItem.find("NeedToGetData");
  // Only the exact value "true" reads the stored message; any other value, or a missing key, gives
  // null.
  if (it == decoder->queryItem.end() || it->second != "true") return nullptr;
  return YomiApiDatastore::instance().getApiMessage();
}

std::shared_ptr<YomiApiMessage> Converter::messageWithRequestFromYomi(const YomiApiURLDecoder& d) {
  // A pick request carries no object. Any path other than "/pick" or "/view" gives null.
  if (d.path == "/pick") return YomiApiMessage::messageWithObjectAndType(nullptr, YomiApiMessageTypePick);
  if (d.path == "/view")
    return YomiApiMessage::messageWithObjectAndType(getObjectByUrl(d), YomiApiMessageTypeView);
  return nullptr;
}

std::shared_ptr<YomiApiMessage> Converter::messageWithResponseFromYomi(const YomiApiURLDecoder& d) {
  auto result = std::make_shared<YomiApiResultObject>();
  // error is taken as sent, while error_description is Base64-decoded. A result message is built
  // even when neither key is present.
  if (auto it = d.queryItem.find("error"); it != d.queryItem.end()) result->error = it->second;
  if (d.queryItem.count("error_description"))
    result->errorDescription = queryText(d, "error_description");
  return YomiApiMessage::messageWithObjectAndType(result, YomiApiMessageTypeResult);
}

std::shared_ptr<YomiApiObject> Converter::getObjectByUrl(const YomiApiURLDecoder& d) {
  auto title = queryText(d, "title");
  auto description = queryText(d, "description");
  std::optional<kit::Url> url;
  if (auto text = queryText(d, "url")) url = kit::Url::parse(*text);

  auto fileType = d.queryItem.find("file_type");
  // Without file_type there is no object, so a view request then carries a null object.
  if (fileType == d.queryItem.end()) return nullptr;
  const std::string& kind = fileType->second;

  // Text is rebuilt from the query alone, without reading the board.
  if (kind == "text") {
    auto o = YomiApiTextObject::objectWithText(queryText(d, "file_data"));
    o->title = title;
    o->description = description;
    return o;
  }
  // The record is only read here, not cleared, so it stays on the board after the view request is
  // handled.
  auto record = YomiApiDatastore::instance().getApiLargeData();
  auto preview = recordData(record, kPreviewKey);
  // Both "img" and "image" are read as image objects.
  if (kind == "img" || kind == "image")
    return YomiApiImageObject::objectWithDataPreviewImageDataTitleDescription(
        recordData(record, kFileDataKey), preview, title, description);
  if (kind == "file")
    return YomiApiExtendObject::objectWithDataPreviewImageDataTitleDescription(
        recordData(record, kFileDataKey), preview, title, description);
  if (kind == "audio")
    return YomiApiAudioObject::objectWithURLTitleDescriptionPreviewImageData(url, title, description, preview);
  if (kind == "video")
    return YomiApiVideoObject::objectWithURLTitleDescriptionPreviewImageData(url, title, description, preview);
  if (kind == "news")
    return YomiApiNewsObject::objectWithURLTitleDescriptionPreviewImageData(url, title, description, preview);
  if (kind == "url")
    return YomiApiURLObject::objectWithURLTitleDescriptionPreviewImageDataTargetContentType(
        url, title, description, preview, YomiApiTargetContentURL);
  // The whole record dictionary goes to the object's own constructor, which may give null.
  if (kind == "common")
    return YomiApiCommonContentObject::objectWithDictionary(
        record ? kit::Value(*record) : kit::Value());
  // An unrecognised file_type also gives a null object.
  return nullptr;
}
