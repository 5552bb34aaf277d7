// The microblog client's facade: one object per task, made from a stored account. Each
// operation names an open-API path, fills its parameters, sends it through its request
// object and reads the reply. The picture post answers the delegate on the main loop;
// the other calls wait for their reply (run them off the main thread).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/harlune/OpenSdkOauth.h"
#include "app/harlune/OpenSdkRequest.h"
#include "app/harlune/OpenSdkResponse.h"

class OpenApi;
class UserInfoOfFriends;

class OpenApiDelegate {
 public:
  virtual ~OpenApiDelegate() = default;
  virtual void YomiWeiBoDidSuccess(OpenApi& api) = 0;
  // The service's error number, -1 for a reply without one, or a URL error code.
  virtual void YomiWeiBoDidFailedWithErrorcode(OpenApi& api, int errorCode) = 0;
};

class OpenApi : private OpenSdkRequestDelegate {
 public:
  OpenApi(std::string appKey, std::string appSecret, std::string accessToken,
          std::string accessSecret, std::string openid, uint16_t oauthType);
  // Cancels a picture post in flight, so that no callback reaches a facade that is gone.
  ~OpenApi() override;
  OpenApi(const OpenApi&) = delete;
  OpenApi& operator=(const OpenApi&) = delete;

  OpenApiDelegate* delegate() const { return delegate_; }
  void setDelegate(OpenApiDelegate* delegate) { delegate_ = delegate; }
  void disconnect() { openSdkRequest_->disconnect(); }

  // "t/add_pic": starts the post; one delegate callback follows (none without a token).
  void publishWeiboWithImageWeiboContentJingWeiFormatClientipSyncflag(
      const kit::Data& image, const std::string& content, const std::string& jing,
      const std::string& wei, const std::string& format, const std::string& clientip,
      const std::string& syncflag);
  // "t/add", read for its return code only.
  void publishWeiboJingWeiFormatClientipSyncflag(const std::string& content,
                                                 const std::string& jing,
                                                 const std::string& wei,
                                                 const std::string& format,
                                                 const std::string& clientip,
                                                 const std::string& syncflag);
  // "friends/add": true for an "ok" reply or "already following" (80103).
  bool addFriendWithID(const std::string& format, const std::string& name);
  // "friends/idollist_s", paged: the followed accounts in reply order (user id from
  // <name>, user name from <nick>). At most pageCount - 1 pages, at least one.
  std::vector<std::shared_ptr<UserInfoOfFriends>> getMyFriendNickListReqnumStartIndexInstallPageCount(
      const std::string& format, const std::string& reqnum, const std::string& startIndex,
      const std::string& install, int pageCount);
  // The same pages, shown together in a message box.
  void getMyIdollistReqnumStartIndexInstallPageCount(const std::string& format,
                                                     const std::string& reqnum,
                                                     const std::string& startIndex,
                                                     const std::string& install, int pageCount);
  // "friends/fanslist", read for its return code only.
  void getMyFanslistReqnumStartIndexModeInstall(const std::string& format,
                                                const std::string& reqnum,
                                                const std::string& startIndex,
                                                const std::optional<std::string>& mode,
                                                const std::optional<std::string>& install);
  // "user/info": the account name of an XML reply, or nothing.
  std::optional<std::string> getUserInfo(const std::string& format);

  // A JSON friend-list page: -1 when it is not a successful page with data, else its
  // "hasnext".
  int parseMyIdollist(const std::string& text);
  // The continuation test of a page in the format it was asked in. An XML page reads
  // <root><ret/><errcode/><data><hasnext/><info>…</info>…</data></root>; an empty
  // <data/> is null data.
  int parseFriendPage(const std::string& text, const std::string& format);

  std::string getApiBaseUrl(const std::string& path) const;
  uint16_t retCode() const { return retCode_; }
  const OpenSdkRequest::Params& publishParams() const { return publishParams_; }
  OpenSdkRequest& openSdkRequest() { return *openSdkRequest_; }
  const OpenSdkOauth& oauth() const { return oauth_; }

 private:
  void getPublicParams();
  void setPublishParamsJingWeiFormatClientipSyncflag(const std::string& content,
                                                     const std::string& jing,
                                                     const std::string& wei,
                                                     const std::string& format,
                                                     const std::string& clientip,
                                                     const std::string& syncflag);
  void setFriendListParamsReqnumStartIndexModeInstall(const std::string& format,
                                                      const std::string& reqnum,
                                                      const std::string& startIndex,
                                                      const std::optional<std::string>& mode,
                                                      const std::optional<std::string>& install);
  void setFriendAddParamWithID(const std::string& format, const std::string& name);
  // Requests "friends/idollist_s" page by page from start 0: `readPage` answers a page's
  // "hasnext" (-1 ends). At most pageCount - 1 pages, at least one. False when a
  // request got no reply.
  bool pageThroughFollowed(const std::string& format, const std::string& reqnum,
                           const std::string& install, int pageCount,
                           const std::function<int(const std::string&)>& readPage);
  std::optional<std::string> send(const std::string& path, const std::string& method,
                                  const std::optional<kit::Data>& file = std::nullopt);

  void OpenSdkRequestSuccess(OpenSdkRequest& request) override;
  void OpenSdkRequestFailedAndErrorNo(OpenSdkRequest& request, int errorNo) override;

  OpenSdkOauth oauth_;
  std::unique_ptr<OpenSdkRequest> openSdkRequest_;
  OpenSdkResponse response_;
  uint16_t retCode_ = 0;
  OpenApiDelegate* delegate_ = nullptr;
  OpenSdkRequest::Params publishParams_;
};
