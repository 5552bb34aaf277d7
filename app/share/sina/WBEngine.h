// The Sina Weibo client the sharing layer talks to: the login (through WBAuthorize), a
// copy of the login in the keychain, and the three API operations (post a status with
// or without a picture, follow an account, page through the user's friends) behind one
// gate that refuses calls without a valid login before anything reaches the network.
//
// Callers make one engine per operation: set the delegate, fill the stored account when
// there is one, start the operation and keep the engine until its outcome arrives.
#pragma once

#include <memory>
#include <string>

#include "app/share/sina/WBAuthorize.h"
#include "app/share/sina/WBRequest.h"

class WBEngine;

// Every callback is optional except engineDidCancelLoginIn, which every delegate that
// can log in answers.
class WBEngineDelegate {
 public:
  virtual ~WBEngineDelegate() = default;
  virtual void engineAlreadyLoggedIn(WBEngine&) {}
  virtual void engineDidLogIn(WBEngine&) {}
  virtual void engineDidFailToLogInWithError(WBEngine&, const wb::Error& error) {}
  virtual void engineNotAuthorized(WBEngine&) {}
  virtual void engineAuthorizeExpired(WBEngine&) {}
  virtual void engineRequestDidSucceedWithResult(WBEngine&, const kit::Value& result) {}
  virtual void engineRequestDidFailWithError(WBEngine&, const wb::Error& error) {}
  virtual void engineDidNotNetWork(WBEngine&) {}
  virtual void engineDidTimeOut(WBEngine&) {}
  virtual void engineDidCancelLoginIn(WBEngine&) = 0;
};

class WBEngine : public WBAuthorizeDelegate, public WBRequestDelegate {
 public:
  // Info keys of the program's Sina app.
  static constexpr const char* kAppKeyKey = "SinaAppKey";
  static constexpr const char* kAppSecretKey = "SinaAppSecret";
  static constexpr int kFriendPageSize = 200;

  WBEngine(std::string appKey, std::string appSecret);
  ~WBEngine() override;

  // The program's app key and secret from the Info dictionary.
  static std::string appKeySetting();
  static std::string appSecretSetting();

  void logIn();
  bool isLoggedIn() const;
  // True when the expiry has passed; the stored login is then forgotten.
  bool isAuthorizeExpired();

  // Text and JPEG bytes (empty: no picture).
  void sendWeiBoWithText(const std::string& text, const kit::Data& image);
  void addFriendWithNameAndId(const std::string& name, const std::string& userId);
  // The next page of the user's friends; each call moves the cursor by a page.
  void getFriendlist();
  void loadRequestWithMethodName(const std::string& methodName, const std::string& httpMethod,
                                 WBRequest::Params params, wb::PostDataType postDataType,
                                 kit::HttpHeaders headerFields);

  // The keychain record of the login.
  std::string urlSchemeString() const { return "WB_" + appKey_; }
  std::string keychainServiceName() const { return urlSchemeString() + "_WeiBoServiceName"; }
  void saveAuthorizeDataToKeychain();
  void readAuthorizeDataFromKeychain();
  void deleteAuthorizeDataInKeychain();

  const std::string& appKey() const { return appKey_; }
  const std::string& appSecret() const { return appSecret_; }
  const std::string& userID() const { return userID_; }
  void setUserID(std::string id) { userID_ = std::move(id); }
  const std::string& accessToken() const { return accessToken_; }
  void setAccessToken(std::string token) { accessToken_ = std::move(token); }
  double expireTime() const { return expireTime_; }
  void setExpireTime(double seconds) { expireTime_ = seconds; }
  const std::string& redirectURI() const { return redirectURI_; }
  void setRedirectURI(std::string uri) { redirectURI_ = std::move(uri); }
  bool isUserExclusive() const { return isUserExclusive_; }
  void setIsUserExclusive(bool exclusive) { isUserExclusive_ = exclusive; }
  WBEngineDelegate* delegate() const { return delegate_; }
  void setDelegate(WBEngineDelegate* delegate) { delegate_ = delegate; }
  kit::ViewController* rootViewController() const { return rootViewController_; }
  void setRootViewController(kit::ViewController* controller) { rootViewController_ = controller; }
  int friendStart() const { return friendStart_; }
  void setFriendStart(int start) { friendStart_ = start; }
  int friendOffset() const { return friendOffset_; }
  void setFriendOffset(int offset) { friendOffset_ = offset; }
  bool requestResult() const { return requestResult_; }
  void setRequestResult(bool handled) { requestResult_ = handled; }
  WBAuthorize* authorize() const { return authorize_.get(); }
  WBRequest* request() const { return request_.get(); }

  void authorizeDidSucceedWithAccessToken(WBAuthorize&, const std::string& accessToken,
                                          const std::string& userID, long long expiresIn) override;
  void authorizeDidFailWithError(WBAuthorize&, const wb::Error& error) override;
  void authorizeNetNotWork(WBAuthorize&) override;
  void authorizeTimeOut(WBAuthorize&) override;
  void engineCancelLoginIn(WBAuthorize&) override;
  void requestDidFinishLoadingWithResult(WBRequest&, const kit::Value& result) override;
  void requestDidFailWithError(WBRequest&, const wb::Error& error) override;

 private:
  std::string appKey_, appSecret_, userID_, accessToken_;
  double expireTime_ = 0;
  std::string redirectURI_;
  bool isUserExclusive_ = false;
  std::shared_ptr<WBRequest> request_;
  std::unique_ptr<WBAuthorize> authorize_;
  WBEngineDelegate* delegate_ = nullptr;
  kit::ViewController* rootViewController_ = nullptr;
  int friendStart_ = 0;
  int friendOffset_ = kFriendPageSize;
  bool requestResult_ = false;
};
