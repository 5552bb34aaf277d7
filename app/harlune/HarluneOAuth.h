// The social-space client: OAuth 2 login through the login dialog (implicit grant), the
// "me" call that turns the token into the user's open id, and the graph calls, each
// answered through the session delegate. Dropping the client cancels whatever it has in
// flight; no answer follows.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/harlune/APIBase.h"
#include "app/harlune/HarluneLoginView.h"
#include "app/harlune/HarluneRequest.h"

// Every callback is optional.
class HarluneSessionDelegate {
 public:
  virtual ~HarluneSessionDelegate() = default;
  virtual void harluneDidLogin() {}
  // YES when the user closed the dialog.
  virtual void harluneDidNotLogin(bool cancelled) {}
  virtual void harluneDidNotNetWork() {}
  virtual void harluneLoginTimeOut() {}
  // Each graph call answers through the method its wrapper names, for example `getUserInfo`
  // through `getUserInfoResponse`.
  virtual void getUserInfoResponse(const std::shared_ptr<APIResponse>&) {}
  virtual void getListAlbumResponse(const std::shared_ptr<APIResponse>&) {}
  virtual void getListPhotoResponse(const std::shared_ptr<APIResponse>&) {}
  virtual void addShareResponse(const std::shared_ptr<APIResponse>&) {}
  virtual void uploadPicResponse(const std::shared_ptr<APIResponse>&) {}
  virtual void addAlbumResponse(const std::shared_ptr<APIResponse>&) {}
  virtual void addOneBlogResponse(const std::shared_ptr<APIResponse>&) {}
  virtual void checkPageFansResponse(const std::shared_ptr<APIResponse>&) {}
  virtual void addTopicResponse(const std::shared_ptr<APIResponse>&) {}
};

// The client is the delegate both of its login dialog and of its own "me" request. Copying is
// deleted because both hold raw pointers back to this object.
class HarluneOAuth : public HarluneLoginViewDelegate, public HarluneRequestDelegate {
 public:
  // Info keys of the deployment settings.
  static constexpr const char* kAppIdKey = "TessalyAppId";
  // The open host builds both the OAuth base and the graph base; the portal host becomes the
  // default redirect address.
  static constexpr const char* kOpenHostKey = "TessalyOpenHost";
  static constexpr const char* kPortalHostKey = "TessalyPortalHost";
  using Params = HarluneRequest::Params;

  static std::string appIdSetting();
  static std::string portalHost();
  static std::string oauthBaseUrl();  // "https://" host "/oauth2.0/"
  static std::string graphBaseUrl();  // "https://" host "/"

  HarluneOAuth(std::string appId, HarluneSessionDelegate* delegate);
  ~HarluneOAuth() override;
  HarluneOAuth(const HarluneOAuth&) = delete;
  HarluneOAuth& operator=(const HarluneOAuth&) = delete;

  // The same as `authorizeLocalAppIdInSafari` with no local app id. inSafari asks for the system
  // browser, which is used only with multitasking and only if the URL opens.
  void authorizeInSafari(std::vector<std::string> permissions, bool inSafari);
  void authorizeLocalAppIdInSafari(std::vector<std::string> permissions,
                                   std::optional<std::string> localAppId, bool inSafari);
  // The login page's parameters (also for tests).
  HarluneLoginView::Params loginParams() const;

  // Requires a non-empty token and an expiry in the future.
  bool isSessionValid() const;
  bool isOpenIdValid() const { return openId_.has_value() && !openId_->empty(); }

  // Graph calls: false, and nothing sent, without a valid session and open id.
  bool getUserInfo();
  bool getListAlbum();
  bool getListPhotoWithParams(Params params);
  bool addShareWithParams(Params params);
  bool uploadPicWithParams(Params params);
  bool addAlbumWithParams(Params params);
  bool addOneBlogWithParams(Params params);
  bool checkPageFansWithParams(Params params);
  bool addTopicWithParams(Params params);

  std::shared_ptr<HarluneRequest> requestWithGraphPathAndParamsAndHttpMethodAndDelegate(
      const std::string& path, Params params, const std::string& httpMethod,
      HarluneRequestDelegate* delegate);
  std::shared_ptr<HarluneRequest> requestWithMethodNameAndParamsAndHttpMethodAndDelegate(
      const std::string& methodName, Params params, const std::string& httpMethod,
      HarluneRequestDelegate* delegate);
  // The method name from the "method" entry (removed); nothing without one.
  std::shared_ptr<HarluneRequest> requestWithParamsAndDelegate(Params params,
                                                               HarluneRequestDelegate* delegate);
  std::shared_ptr<HarluneRequest> openUrlParamsHttpMethodDelegate(const std::string& url,
                                                                  Params params,
                                                                  const std::string& httpMethod,
                                                                  HarluneRequestDelegate* delegate);

  // The system-browser login's return address.
  bool handleOpenURL(const std::string& url);
  // The scheme is "harlune" followed by the app id, and the host is the redirect URI.
  std::string getOwnBaseUrl() const;
  void disconnect();
  // Does nothing.
  void logout(HarluneSessionDelegate*) {}

  const std::optional<std::string>& accessToken() const { return accessToken_; }
  // The setters replace state without checks; a token set without an expiration leaves
  // `isSessionValid` false.
  void setAccessToken(std::optional<std::string> v) { accessToken_ = std::move(v); }
  const std::optional<kit::Date>& expirationDate() const { return expirationDate_; }
  void setExpirationDate(std::optional<kit::Date> v) { expirationDate_ = v; }
  const std::optional<std::string>& openId() const { return openId_; }
  void setOpenId(std::optional<std::string> v) { openId_ = std::move(v); }
  const std::string& redirectURI() const { return redirectURI_; }
  // Changes both the redirect_uri of the next login and `getOwnBaseUrl`, so `handleOpenURL` then
  // matches only the new base.
  void setRedirectURI(std::string v) { redirectURI_ = std::move(v); }
  const std::vector<std::string>& permissions() const { return permissions_; }
  // Read at the next authorization to build the scope parameter.
  void setPermissions(std::vector<std::string> v) { permissions_ = std::move(v); }
  const std::optional<std::string>& localAppId() const { return localAppId_; }
  HarluneSessionDelegate* sessionDelegate() const { return sessionDelegate_; }
  void setSessionDelegate(HarluneSessionDelegate* d) { sessionDelegate_ = d; }
  const std::shared_ptr<HarluneRequest>& requestForCancel() const { return requestForCancel_; }
  void setRequestForCancel(std::shared_ptr<HarluneRequest> r) { requestForCancel_ = std::move(r); }
  // A non-owning view of the dialog, which `loginDialog_` keeps alive.
  HarluneLoginView* loginDialog() const { return loginDialog_.get(); }
  // Graph calls in flight, by sequence number.
  size_t callsInFlight() const { return apiRequests_.size(); }
  // Keys are sequence numbers as decimal text, which is why `seq` goes through `to_string`.
  bool hasCallInFlight(int seq) const { return apiRequests_.count(std::to_string(seq)) > 0; }

  // The login dialog's outcome.
  void harluneDialogLoginExpirationDate(const std::string& token,
                                        const std::optional<kit::Date>& expirationDate) override;
  // These three forward the dialog's outcome to the session delegate unchanged.
  void harluneDialogNotLogin(bool cancelled) override;
  void harluneDidNotNetWork() override;
  void harluneLoginTimeOut() override;
  // The "me" call's outcome.
  void requestDidLoadDat(HarluneRequest&, const std::optional<nlohmann::json>& result,
                         const kit::Data& data) override;
  // A failed "me" request closes the dialog as not completed and reports a failed login with
  // cancelled false.
  void requestDidFailWithError(HarluneRequest&, const HarluneError& error) override;

 private:
  using Answer = void (HarluneSessionDelegate::*)(const std::shared_ptr<APIResponse>&);
  void authorizeWithHarluneAppAuthInSafari(bool inSafari);
  // Shared by all graph wrappers: checks the session, records the call and sends it.
  bool graphCall(const std::string& path, const std::string& method, Params params, Answer answer);
  void answerCall(const std::shared_ptr<APIResponse>& response, Answer answer);
  void closeDialog(bool success);

  // The token and expiration together decide session validity; both are set from the dialog or the
  // browser return.
  std::optional<std::string> accessToken_;
  std::optional<kit::Date> expirationDate_;
  HarluneSessionDelegate* sessionDelegate_ = nullptr;
  // Holds only the latest raw request; it is disconnected when replaced or when the client is
  // destroyed.
  std::shared_ptr<HarluneRequest> request_;
  // Keeps the shown dialog alive; it is replaced, after being detached, on each new in-app
  // authorization.
  std::shared_ptr<HarluneLoginView> loginDialog_;
  std::string appId_;
  std::optional<std::string> localAppId_;
  std::optional<std::string> openId_;
  std::string redirectURI_;
  std::vector<std::string> permissions_;
  // Graph calls waiting for an answer. An entry leaves the map when its answer arrives, and the
  // destructor clears the rest.
  std::map<std::string, std::shared_ptr<APIBase>> apiRequests_;
  // Set only through `setRequestForCancel`; it is the one request `disconnect()` acts on.
  std::shared_ptr<HarluneRequest> requestForCancel_;
};
