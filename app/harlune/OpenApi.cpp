/*
 * Sends the microblog open API's calls for one stored account and reads their replies. Each
 * operation clears the shared parameter map, adds the common parameters, adds its own, then calls
 * send. send passes URL, method, credentials, parameters and an optional file to the one request
 * object and returns the reply text. The two friend-list readers share pageThroughFollowed and
 * differ only in what they do with each page; scanFriends pulls names out of raw reply text by tag
 * search. Request callbacks come back through the two private overrides and go on to this object's
 * delegate.
 */
#include "app/harlune/OpenApi.h"

#include <cstdlib>

#include <pugixml.hpp>

#include "app/base/UserInfoOfFriends.h"
#include "app/harlune/OpenSdkBase.h"
#include "platform/foundation/Random.h"

namespace {

// The text between `open` and the next `close` after it, from `from`; `end` is set past
// the closing tag. Nothing when either tag is missing.
std::optional<std::string> between(const std::string& text, const std::string& open,
                                   const std::string& close, size_t from, size_t* end = nullptr) {
  // Tags are found by plain substring search, not parsed: "<name>a</name>" from 0 gives "a", with
  // end just past "</name>".
  size_t start = text.find(open, from);
  if (start == std::string::npos) return std::nullopt;
  start += open.size();
  size_t stop = text.find(close, start);
  if (stop == std::string::npos) return std::nullopt;
  if (end) *end = stop + close.size();
  return text.substr(start, stop - start);
}

// Appends every <name>/<nick> pair of a page, in order; an entry without its closing
// tag or its nick ends the page.
void scanFriends(const std::string& page, std::vector<std::shared_ptr<UserInfoOfFriends>>& out) {
  size_t pos = 0;
  for (;;) {
    size_t afterName = 0, afterNick = 0;
    auto id = between(page, "<name>", "</name>", pos, &afterName);
    if (!id) return;
    // The nick is sought only after the name's closing tag, so each name pairs with the first nick
    // that follows it.
    auto nick = between(page, "<nick>", "</nick>", afterName, &afterNick);
    if (!nick) return;
    out.push_back(std::make_shared<UserInfoOfFriends>(*nick, *id));
    // Scanning resumes after the nick, so the next name found lies past this pair.
    pos = afterNick;
  }
}

}  // namespace

OpenApi::OpenApi(std::string appKey, std::string appSecret, std::string accessToken,
                 std::string accessSecret, std::string openid, uint16_t oauthType)
    : oauth_(std::move(appKey), std::move(appSecret)),
      openSdkRequest_(std::make_unique<OpenSdkRequest>()) {
  oauth_.setAccessToken(std::move(accessToken));
  oauth_.setAccessSecret(std::move(accessSecret));
  oauth_.setOpenid(std::move(openid));
  oauth_.setOauthType(oauthType);
  // The request reports back to this object, whose overrides forward to delegate_.
  openSdkRequest_->setDelegate(this);
}

OpenApi::~OpenApi() {
  openSdkRequest_->setDelegate(nullptr);
  openSdkRequest_->disconnect();
}

std::string OpenApi::getApiBaseUrl(const std::string& path) const {
  return std::string(oauth_.oauthType() == 1 ? "http://" : "https://") +
         OpenSdkBase::getOpenHost() + "/api/" + path;
}

void OpenApi::getPublicParams() {
  publishParams_["appfrom"] = "ios-sdk1.2";
  // seqid lies in 123456 to 10123454: the random number modulo 9999999 gives 0 to 9999998, plus
  // 123456.
  publishParams_["seqid"] = std::to_string(kit::Random::uint32() % 9999999u + 123456u);
  publishParams_["clientip"] = OpenSdkBase::getClientIp();
}

void OpenApi::setPublishParamsJingWeiFormatClientipSyncflag(
    const std::string& content, const std::string& jing, const std::string& wei,
    const std::string& format, const std::string& clientip, const std::string& syncflag) {
  publishParams_["content"] = content;
  publishParams_["format"] = format;
  // Both publish calls run this after getPublicParams, so the caller's clientip replaces the one
  // from OpenSdkBase.
  publishParams_["clientip"] = clientip;
  publishParams_["jing"] = jing;
  publishParams_["wei"] = wei;
  publishParams_["syncflag"] = syncflag;
}

void OpenApi::setFriendListParamsReqnumStartIndexModeInstall(
    const std::string& format, const std::string& reqnum, const std::string& startIndex,
    const std::optional<std::string>& mode, const std::optional<std::string>& install) {
  publishParams_["format"] = format;
  publishParams_["reqnum"] = reqnum;
  publishParams_["startindex"] = startIndex;
  // mode and install are added only when given.
  if (mode) publishParams_["mode"] = *mode;
  if (install) publishParams_["install"] = *install;
}

void OpenApi::setFriendAddParamWithID(const std::string& format, const std::string& name) {
  publishParams_["format"] = format;
  publishParams_["name"] = name;
}

std::optional<std::string> OpenApi::send(const std::string& path, const std::string& method,
                                         const std::optional<kit::Data>& file) {
  // The address of retCode_ goes with the request, and retCode() reads it back.
  return openSdkRequest_->sendApiRequestHttpMethodOauthParamsFilesOauthTypeRetCode(
      getApiBaseUrl(path), method, oauth_, publishParams_, file, oauth_.oauthType(), &retCode_);
}

void OpenApi::publishWeiboWithImageWeiboContentJingWeiFormatClientipSyncflag(
    const kit::Data& image, const std::string& content, const std::string& jing,
    const std::string& wei, const std::string& format, const std::string& clientip,
    const std::string& syncflag) {
  // Clearing first keeps an earlier operation's parameters out of this one.
  publishParams_.clear();
  getPublicParams();
  setPublishParamsJingWeiFormatClientipSyncflag(content, jing, wei, format, clientip, syncflag);
  // The image goes as the request's file; only this call's outcome arrives through the delegate.
  send("t/add_pic", "POST", image);
}

void OpenApi::publishWeiboJingWeiFormatClientipSyncflag(const std::string& content,
                                                        const std::string& jing,
                                                        const std::string& wei,
                                                        const std::string& format,
                                                        const std::string& clientip,
                                                        const std::string& syncflag) {
  publishParams_.clear();
  getPublicParams();
  setPublishParamsJingWeiFormatClientipSyncflag(content, jing, wei, format, clientip, syncflag);
  send("t/add", "POST");
}

bool OpenApi::addFriendWithID(const std::string& format, const std::string& name) {
  publishParams_.clear();
  getPublicParams();
  setFriendAddParamWithID(format, name);
  auto reply = send("friends/add", "POST");
  if (!reply) return false;
  return reply->find("<msg>ok</msg>") != std::string::npos ||
         reply->find("<errcode>80103</errcode>") != std::string::npos;
}

int OpenApi::parseMyIdollist(const std::string& text) {
  OpenSdkResponse page;
  // A page that fails to parse leaves response_ as it was and gives -1; a parsed one replaces
  // response_.
  if (page.parseData(text) != 0) return -1;
  response_ = page;
  const auto& data = page.responseDict();
  // A page with no data object, or with no "hasnext", gives 0, which ends paging.
  if (!data || !data->is_object()) return 0;
  auto hasnext = data->find("hasnext");
  return hasnext == data->end() ? 0 : OpenSdkResponse::integerValue(*hasnext);
}

int OpenApi::parseFriendPage(const std::string& text, const std::string& format) {
  // Any format other than "xml" is read as JSON.
  if (format != "xml") return parseMyIdollist(text);
  pugi::xml_document doc;
  if (!doc.load_string(text.c_str())) return -1;
  auto root = doc.document_element();
  // child_value gives an empty string for a missing element and atoi turns that into 0, so a page
  // without <ret> passes this check and one without <hasnext> gives 0.
  if (std::atoi(root.child_value("ret")) != 0) return -1;
  auto data = root.child("data");
  if (!data || (!data.first_child())) return -1;  // absent or empty: null data
  return std::atoi(data.child_value("hasnext"));
}

bool OpenApi::pageThroughFollowed(const std::string& format, const std::string& reqnum,
                                  const std::string& install, int pageCount,
                                  const std::function<int(const std::string&)>& readPage) {
  // reqnum sets the step between start indices; a non-numeric reqnum gives 0, so every start stays
  // "0".
  int pageSize = std::atoi(reqnum.c_str());
  int page = 1;
  std::string start = "0";
  for (;;) {
    publishParams_.clear();
    getPublicParams();
    setFriendListParamsReqnumStartIndexModeInstall(format, reqnum, start, std::nullopt, install);
    auto reply = send("friends/idollist_s", "GET");
    if (!reply) return false;
    int hasnext = readPage(*reply);
    // A page that reads as -1 ends paging but still counts as answered.
    if (hasnext < 0) return true;
    // With reqnum "30" and pageCount 3, starts are "0" then "30"; after the second page, page
    // reaches 3 and the loop ends.
    start = std::to_string(static_cast<long long>(pageSize) * page);
    ++page;
    if (hasnext != 1 || page >= pageCount) return true;
  }
}

std::vector<std::shared_ptr<UserInfoOfFriends>>
OpenApi::getMyFriendNickListReqnumStartIndexInstallPageCount(const std::string& format,
                                                             const std::string& reqnum,
                                                             const std::string& /*startIndex*/,
                                                             const std::string& install,
                                                             int pageCount) {
  std::vector<std::shared_ptr<UserInfoOfFriends>> friends;
  // Each page is scanned for names before its hasnext is read, so entries of a page that then
  // reads -1 are still kept; the startIndex argument is not used.
  pageThroughFollowed(format, reqnum, install, pageCount, [&](const std::string& page) {
    scanFriends(page, friends);
    return parseFriendPage(page, format);
  });
  // Friends collected before a request got no reply are returned as well.
  return friends;
}

void OpenApi::getMyIdollistReqnumStartIndexInstallPageCount(const std::string& format,
                                                            const std::string& reqnum,
                                                            const std::string& /*startIndex*/,
                                                            const std::string& install,
                                                            int pageCount) {
  std::string pages;
  bool answered = pageThroughFollowed(format, reqnum, install, pageCount, [&](const std::string& page) {
    pages += page;
    return parseMyIdollist(page);
  });
  // The box appears only when every request got a reply; the pages are joined with nothing between
  // them.
  if (answered) OpenSdkBase::showMessageBox(pages);
}

void OpenApi::getMyFanslistReqnumStartIndexModeInstall(const std::string& format,
                                                       const std::string& reqnum,
                                                       const std::string& startIndex,
                                                       const std::optional<std::string>& mode,
                                                       const std::optional<std::string>& install) {
  publishParams_.clear();
  getPublicParams();
  // Unlike the paged calls, this sends the caller's startIndex and mode.
  setFriendListParamsReqnumStartIndexModeInstall(format, reqnum, startIndex, mode, install);
  send("friends/fanslist", "GET");
}

std::optional<std::string> OpenApi::getUserInfo(const std::string& format) {
  publishParams_.clear();
  // format is set before the common parameters, none of which share its key.
  publishParams_["format"] = format;
  getPublicParams();
  auto reply = send("user/info", "GET");
  if (!reply) return std::nullopt;
  response_ = OpenSdkResponse();
  response_.parseData(*reply);
  // A reply whose ret is 3 with errcode 1 yields nothing; otherwise the result is the first <name>
  // text of the raw reply, whether or not it parsed.
  if (response_.ret() == 3 && response_.errcode() == 1) return std::nullopt;
  return between(*reply, "<name>", "</name>", 0);
}

void OpenApi::OpenSdkRequestSuccess(OpenSdkRequest&) {
  // Without a delegate the outcome is dropped.
  if (delegate_) delegate_->YomiWeiBoDidSuccess(*this);
}

void OpenApi::OpenSdkRequestFailedAndErrorNo(OpenSdkRequest&, int errorNo) {
  if (delegate_) delegate_->YomiWeiBoDidFailedWithErrorcode(*this, errorNo);
}
