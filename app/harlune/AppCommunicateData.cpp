/*
 * Converts chat protocol requests and responses to and from a flat string-keyed property list plus
 * a separate payload (fileData). Each writing entry point starts with initCommonField, which
 * resets the dictionary and writes the common keys. It then adds its type's fields after checking
 * the TJLimits sizes. The readers choose by command_ and check the same limits again. Media
 * objects map to fields through the kLinkMaps table, which is used in both directions. Numbers are
 * stored as decimal text and read back with intValue.
 */
#include "app/harlune/AppCommunicateData.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <optional>
#include <tuple>

#include "platform/media/ImageCodec.h"
#include "platform/services/TextLength.h"

namespace {

using kit::Value;

// %u of a 32-bit value needs at most 10 digits, so 16 bytes always hold it with the terminator.
std::string decimal(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%u", v);
  return buf;
}

// At most 11 characters including the sign, for example -2147483648.
std::string signedDecimal(int32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", v);
  return buf;
}

// An integer field as the chat app may write it: a number, or text read the way the
// platform's text-to-int does (leading blanks, a sign, digits up to the first other
// character, clamped to 32 bits). Nothing for any other kind.
std::optional<int32_t> intValue(const Value& v) {
  if (v.isNumber()) {
    int64_t n = v.toInt();  // a real out of range (or NaN) saturates instead of overflowing
    return int32_t(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, n)));
  }
  const std::string* s = v.string();
  if (!s) return std::nullopt;
  size_t i = 0;
  while (i < s->size() && std::isspace(static_cast<unsigned char>((*s)[i]))) ++i;
  bool negative = false;
  // Only '-' makes the value negative; '+' is consumed and leaves negative false.
  if (i < s->size() && ((*s)[i] == '-' || (*s)[i] == '+')) negative = (*s)[i++] == '-';
  // Text with no digits, such as "abc" or "", gives 0 rather than nothing.
  int64_t n = 0;
  while (i < s->size() && std::isdigit(static_cast<unsigned char>((*s)[i]))) {
    // Capping at INT32_MAX+1 keeps the 64-bit sum from overflowing on long digit runs. It also
    // lets "-2147483648" come out as exactly INT32_MIN. For example, "99999999999" stops at
    // 2147483648 and is then clamped to INT32_MAX.
    n = std::min<int64_t>(n * 10 + ((*s)[i++] - '0'), int64_t(INT32_MAX) + 1);
  }
  if (negative) n = -n;
  return int32_t(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, n)));
}

bool textFits(const std::optional<std::string>& text, size_t limit) {
  // Absent text always fits; present text is measured with kit::utf16Length, not by its byte size.
  return !text || kit::utf16Length(*text) <= limit;
}

bool dataFits(const std::optional<kit::Data>& data, size_t limit) {
  return !data || data->size() <= limit;
}

// A thumbnail must be small and a picture.
bool thumbFits(const std::optional<kit::Data>& thumb) {
  if (!thumb) return true;
  // Both tests must pass. Size is checked first, so data over kThumbData bytes is never decoded.
  return thumb->size() <= TJLimits::kThumbData && !kit::decodeImage(*thumb).isEmpty();
}

// The fields a media object puts into a record.
struct LinkFields {
  uint32_t type = 0;
  std::optional<std::string> url, lowBandUrl, extInfo;
  std::optional<kit::Data> payload;
};

// Where each media type keeps the record's fields (null: the type has none of it). The
// one table serves both ways, reading a record out of an object and making one from it.
template <class T>
struct LinkMap {
  uint32_t type;
  std::optional<std::string> T::*url;
  std::optional<std::string> T::*lowBandUrl;
  std::optional<std::string> T::*extInfo;
  std::optional<kit::Data> T::*payload;
};

// Order matters when reading, because linkFields takes the first entry whose cast succeeds. A type
// code with no entry here, for example 6, makes mediaObjectOf return nullptr.
constexpr std::tuple kLinkMaps{
    LinkMap<TJImageObject>{2, &TJImageObject::imageUrl, nullptr, nullptr, &TJImageObject::imageData},
    LinkMap<TJMusicObject>{3, &TJMusicObject::musicUrl, &TJMusicObject::musicLowBandUrl, nullptr, nullptr},
    LinkMap<TJVideoObject>{4, &TJVideoObject::videoUrl, &TJVideoObject::videoLowBandUrl, nullptr, nullptr},
    LinkMap<TJWebpageObject>{5, &TJWebpageObject::webpageUrl, nullptr, nullptr, nullptr},
    LinkMap<TJAppExtendObject>{7, &TJAppExtendObject::url, nullptr, &TJAppExtendObject::extInfo,
                               &TJAppExtendObject::fileData},
    LinkMap<TJEmoticonObject>{8, nullptr, nullptr, nullptr, &TJEmoticonObject::emoticonData},
};

template <class T>
std::optional<LinkFields> readLink(const LinkMap<T>& map, const std::shared_ptr<TJMediaObject>& object) {
  // A failed cast means the object is not this entry's type, so the fold in linkFields goes on to
  // the next entry.
  auto o = std::dynamic_pointer_cast<T>(object);
  if (!o) return std::nullopt;
  LinkFields f;
  f.type = map.type;
  if (map.url) f.url = (*o).*map.url;
  if (map.lowBandUrl) f.lowBandUrl = (*o).*map.lowBandUrl;
  if (map.extInfo) f.extInfo = (*o).*map.extInfo;
  if (map.payload) f.payload = (*o).*map.payload;
  return f;
}

template <class T>
std::shared_ptr<TJMediaObject> makeLink(const LinkMap<T>& map, const LinkFields& f) {
  // Fields the map leaves null keep whatever T::object() gave them.
  auto o = T::object();
  if (map.url) (*o).*map.url = f.url;
  if (map.lowBandUrl) (*o).*map.lowBandUrl = f.lowBandUrl;
  if (map.extInfo) (*o).*map.extInfo = f.extInfo;
  if (map.payload) (*o).*map.payload = f.payload;
  return o;
}

std::optional<LinkFields> linkFields(const std::shared_ptr<TJMediaObject>& object) {
  std::optional<LinkFields> found;
  // The fold over || stops at the first readLink that yields a value; a TJWebpageObject, for
  // example, is found at the fourth entry. A null object, or one of no listed type, leaves found
  // empty.
  std::apply([&](const auto&... map) { (void)((found = readLink(map, object)) || ...); }, kLinkMaps);
  return found;
}

// The media object of a type code, or nullptr for a type the protocol does not read.
std::shared_ptr<TJMediaObject> mediaObjectOf(uint32_t type, const LinkFields& f) {
  std::shared_ptr<TJMediaObject> made;
  // Only the entry whose code matches builds an object. A non-null shared_ptr converts to true, so
  // the fold stops there.
  std::apply([&](const auto&... map) { (void)((map.type == type && (made = makeLink(map, f))) || ...); },
             kLinkMaps);
  return made;
}

// The limits every media record keeps, and the rule that it carries something.
bool linkFits(const std::optional<std::string>& url, const std::optional<std::string>& lowBand,
              const std::optional<std::string>& extInfo, const std::optional<kit::Data>& payload) {
  // A record must carry a url, a payload or extInfo. A low-band url alone does not count, so a
  // music object with only musicLowBandUrl is refused.
  if (!url && !payload && !extInfo) return false;
  return textFits(url, TJLimits::kUrl) && textFits(lowBand, TJLimits::kUrl) &&
         textFits(extInfo, TJLimits::kExtInfo) && dataFits(payload, TJLimits::kPayload);
}

}  // namespace

std::unique_ptr<AppCommunicateData> AppCommunicateData::initWithPropertList(
    const Value::Dictionary& record) {
  auto d = std::make_unique<AppCommunicateData>();
  d->result = 0;
  // The whole dictionary is kept, so field, text and data can read keys that are not copied into
  // members.
  d->dictionaryData_ = record;
  auto command = intValue(d->field("command"));
  // Without a readable command the dictionary is cleared. propertList() then returns an empty
  // dictionary, and mediaMessage and mediaInternalMessage return nullptr.
  if (!command) {
    d->dictionaryData_.reset();  // not a record: it stays empty
    return d;
  }
  d->command_ = uint32_t(*command);
  d->conversationAccount = d->text("account");
  auto ret = d->text("returnFromApp");
  // Only the exact text "1" means true; a numeric 1 or "true" reads as false. This matches
  // initCommonField, which writes "1" or "0".
  d->returnFromApp = ret && *ret == "1";
  // result keeps the 0 set above, and scene keeps its prior value, when the key is missing or is
  // neither a number nor text.
  if (auto r = intValue(d->field("result"))) d->result = *r;
  if (auto s = intValue(d->field("scene"))) d->scene = *s;
  return d;
}

kit::Value::Dictionary AppCommunicateData::propertList() const {
  return dictionaryData_ ? *dictionaryData_ : Value::Dictionary{};
}

void AppCommunicateData::set(const char* key, Value value) {
  // set makes the dictionary on first use, so a field can be written before initCommonField.
  if (!dictionaryData_) dictionaryData_.emplace();
  (*dictionaryData_)[key] = std::move(value);
}

const Value& AppCommunicateData::field(const char* key) const {
  // A static empty Value lets a missing key return a reference that stays valid after the call.
  static const Value none;
  if (!dictionaryData_) return none;
  auto it = dictionaryData_->find(key);
  return it == dictionaryData_->end() ? none : it->second;
}

std::optional<std::string> AppCommunicateData::text(const char* key) const {
  const std::string* s = field(key).string();
  return s ? std::optional<std::string>(*s) : std::nullopt;
}

std::optional<kit::Data> AppCommunicateData::data(const char* key) const {
  const kit::Data* d = field(key).data();
  return d ? std::optional<kit::Data>(*d) : std::nullopt;
}

void AppCommunicateData::initCommonField(uint32_t code) {
  command_ = code;
  // A fresh dictionary drops the fields of any earlier command or of a record read from the board,
  // so one object can be reused for another conversion.
  dictionaryData_ = Value::Dictionary{};
  set("command", decimal(code));
  set("returnFromApp", returnFromApp ? "1" : "0");
  set("result", signedDecimal(result));
  if (conversationAccount) set("account", *conversationAccount);
  set("sdkver", kSdkVersion);
}

bool AppCommunicateData::MakeCommand(uint32_t code) {
  initCommonField(code);
  return true;
}

bool AppCommunicateData::ReqToData(const std::shared_ptr<BaseReq>& req) {
  if (auto send = std::dynamic_pointer_cast<SendMessageToTJReq>(req)) {
    bool ok;
    // bText chooses between a text and a media message. scene is written in both cases, whatever
    // ok is.
    if (send->bText) {
      initCommonField(TJCommandTextMessage);
      ok = MakeTextMessage(send->text);
    } else {
      initCommonField(TJCommandMediaMessage);
      ok = MakeMediaMessage(send->message);
    }
    set("scene", signedDecimal(send->scene));
    return ok;
  }
  if (auto auth = std::dynamic_pointer_cast<SendAuthReq>(req)) {
    initCommonField(TJCommandAuthRequest);
    return MakeAuthRequest(auth);
  }
  if (std::dynamic_pointer_cast<GetMessageFromTJReq>(req)) {
    initCommonField(TJCommandGetMessageReq);
    return true;
  }
  // Other request types leave the dictionary as it was and return false.
  return false;
}

bool AppCommunicateData::RespToData(const std::shared_ptr<BaseResp>& resp) {
  if (auto get = std::dynamic_pointer_cast<GetMessageFromTJResp>(resp)) {
    if (get->bText) {
      initCommonField(TJCommandTextMessage);
      return MakeTextMessage(get->text);
    }
    initCommonField(TJCommandMediaMessage);
    return MakeMediaMessage(get->message);
  }
  if (std::dynamic_pointer_cast<ShowMessageFromTJResp>(resp)) {
    initCommonField(TJCommandShowMessageResp);
    return true;
  }
  if (std::dynamic_pointer_cast<SendMessageToTJResp>(resp)) {
    // A send-message response is written as TJCommandSendMessageResp2; DataToResp reads both send
    // codes into a SendMessageToTJResp.
    initCommonField(TJCommandSendMessageResp2);
    return true;
  }
  if (auto auth = std::dynamic_pointer_cast<SendAuthResp>(resp)) {
    initCommonField(TJCommandAuthResp);
    return MakeAuthResp(auth);
  }
  return false;
}

std::shared_ptr<BaseReq> AppCommunicateData::DataToReq() const {
  if (command_ == TJCommandGetMessageReq) return std::make_shared<GetMessageFromTJReq>();
  if (command_ == TJCommandMediaMessage) {
    auto message = mediaMessage();
    // Only content made for this app (an app-extend object) is shown.
    if (!message || !std::dynamic_pointer_cast<TJAppExtendObject>(message->mediaObject))
      return nullptr;
    auto req = std::make_shared<ShowMessageFromTJReq>();
    req->message = message;
    return req;
  }
  return nullptr;
}

std::shared_ptr<BaseResp> AppCommunicateData::DataToResp() const {
  std::shared_ptr<BaseResp> resp;
  // Only auth and send-message responses are rebuilt, with errCode taken from result; any other
  // command gives nullptr.
  if (command_ == TJCommandAuthResp) resp = std::make_shared<SendAuthResp>();
  else if (command_ == TJCommandSendMessageResp || command_ == TJCommandSendMessageResp2)
    resp = std::make_shared<SendMessageToTJResp>();
  if (resp) resp->errCode = result;
  return resp;
}

std::shared_ptr<TJMediaMessage> AppCommunicateData::mediaMessage() const {
  if (!dictionaryData_ || command_ != TJCommandMediaMessage) return nullptr;
  auto type = intValue(field("objectType"));
  if (!type) return nullptr;
  // The payload comes from fileData, so image, app-extend and emoticon objects get their bytes
  // from the file slot, not from the dictionary.
  LinkFields f{uint32_t(*type), text("mediaUrl"), text("mediaLowBandUrl"), text("extInfo"),
               fileData};
  auto object = mediaObjectOf(f.type, f);
  if (!object) return nullptr;
  auto message = TJMediaMessage::message();
  message->title = text("title");
  message->description = text("description");
  message->thumbData = data("thumbData");
  message->mediaObject = object;
  return message;
}

bool AppCommunicateData::MakeMediaMessage(const std::shared_ptr<TJMediaMessage>& message) {
  if (!message) return false;
  // These limits are checked before anything is set. If MakeLinkObject then refuses the media
  // object, title, description and thumbData are already written.
  if (!textFits(message->title, TJLimits::kTitle) ||
      !textFits(message->description, TJLimits::kDescription) || !thumbFits(message->thumbData))
    return false;
  if (message->title) set("title", *message->title);
  if (message->description) set("description", *message->description);
  if (message->thumbData) set("thumbData", *message->thumbData);
  return MakeLinkObject(message->mediaObject);
}

bool AppCommunicateData::MakeLinkObject(const std::shared_ptr<TJMediaObject>& object) {
  auto f = linkFields(object);
  if (!f || !linkFits(f->url, f->lowBandUrl, f->extInfo, f->payload)) return false;
  set("objectType", decimal(f->type));
  if (f->url) set("mediaUrl", *f->url);
  if (f->lowBandUrl) set("mediaLowBandUrl", *f->lowBandUrl);
  if (f->extInfo) set("extInfo", *f->extInfo);
  // The payload travels separately on the file board. It is assigned even when absent, which
  // clears any earlier bytes.
  fileData = f->payload;
  return true;
}

std::optional<std::string> AppCommunicateData::textMessage() const {
  if (command_ != TJCommandTextMessage) return std::nullopt;
  auto title = text("title");
  // A text message lives under the "title" key, the key MakeTextMessage writes.
  if (!title || kit::utf16Length(*title) > TJLimits::kText) return std::nullopt;
  return title;
}

bool AppCommunicateData::MakeTextMessage(const std::optional<std::string>& message) {
  // Absent or empty text is refused; text of exactly kText UTF-16 units is accepted.
  if (!message || message->empty() || kit::utf16Length(*message) > TJLimits::kText) return false;
  set("title", *message);
  return true;
}

std::shared_ptr<TJAuthInternal> AppCommunicateData::authRequest() const {
  if (command_ != TJCommandAuthRequest) return nullptr;
  auto auth = std::make_shared<TJAuthInternal>();
  auth->scope = text("scope");
  auth->state = text("state");
  // scope is required; state may be absent, but it must fit when present.
  if (!auth->scope || !textFits(auth->scope, TJLimits::kScope) ||
      !textFits(auth->state, TJLimits::kState))
    return nullptr;
  return auth;
}

bool AppCommunicateData::MakeAuthRequest(const std::shared_ptr<SendAuthReq>& req) {
  if (!req || !req->scope || !textFits(req->scope, TJLimits::kScope) ||
      !textFits(req->state, TJLimits::kState))
    return false;
  set("scope", *req->scope);
  if (req->state) set("state", *req->state);
  return true;
}

bool AppCommunicateData::MakeAuthResp(const std::shared_ptr<SendAuthResp>& resp) {
  if (!resp || !textFits(resp->state, TJLimits::kState)) return false;
  if (resp->state) set("state", *resp->state);
  return true;
}

std::shared_ptr<TJMediaInternalMessage> AppCommunicateData::mediaInternalMessage() const {
  if (!dictionaryData_ || command_ != TJCommandMediaMessage) return nullptr;
  auto type = intValue(field("objectType"));
  if (!type) return nullptr;
  auto m = TJMediaInternalMessage::message();
  m->objectType = uint32_t(*type);
  m->title = text("title");
  m->description = text("description");
  m->thumbData = data("thumbData");
  m->extInfo = text("extInfo");
  m->mediaUrl = text("mediaUrl");
  m->mediaLowBandUrl = text("mediaLowBandUrl");
  // fileExt is read only here and written only by MakeMediaInternalMessage; mediaMessage ignores
  // it.
  m->fileExt = text("fileExt");
  m->fileData = fileData;
  // Unlike mediaMessage, this does not match the object type against kLinkMaps, so any type code
  // passes when the limits hold.
  if (!textFits(m->title, TJLimits::kTitle) || !textFits(m->description, TJLimits::kDescription) ||
      !thumbFits(m->thumbData) ||
      !linkFits(m->mediaUrl, m->mediaLowBandUrl, m->extInfo, m->fileData))
    return nullptr;
  return m;
}

bool AppCommunicateData::MakeMediaInternalMessage(
    const std::shared_ptr<TJMediaInternalMessage>& m) {
  // All checks run before initCommonField, so a refused message leaves the previous dictionary and
  // fileData intact.
  if (!m || !textFits(m->title, TJLimits::kTitle) ||
      !textFits(m->description, TJLimits::kDescription) || !thumbFits(m->thumbData) ||
      !linkFits(m->mediaUrl, m->mediaLowBandUrl, m->extInfo, m->fileData))
    return false;
  initCommonField(TJCommandMediaMessage);
  if (m->title) set("title", *m->title);
  if (m->description) set("description", *m->description);
  if (m->thumbData) set("thumbData", *m->thumbData);
  set("objectType", decimal(m->objectType));
  if (m->mediaUrl) set("mediaUrl", *m->mediaUrl);
  if (m->mediaLowBandUrl) set("mediaLowBandUrl", *m->mediaLowBandUrl);
  if (m->extInfo) set("extInfo", *m->extInfo);
  if (m->fileExt) set("fileExt", *m->fileExt);
  fileData = m->fileData;
  return true;
}
