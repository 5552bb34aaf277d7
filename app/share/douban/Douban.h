// The program's small Douban client: it logs the user in through Douban's OAuth 2.0
// authorisation page in an in-app page (the access token comes back in the redirect
// address and lands in the share settings), and posts one status with a picture.
// Douban is the front object the Douban login and sender talk to.
//
// Everything runs on the main thread.
#pragma once

#include <memory>
#include <string>

#include "app/share/douban/DoubanAuthorizeWebView.h"
#include "app/share/douban/DoubanRequest.h"

class Douban;

// The client's settings, from the Info dictionary.
struct DoubanSettings {
  static constexpr const char* kAuthHostKey = "DoubanAuthHost";
  static constexpr const char* kApiHostKey = "DoubanApiHost";
  static constexpr const char* kApiKeyKey = "DoubanApiKey";
  static constexpr const char* kRedirectKey = "DoubanRedirectURI";

  static std::string authHost();
  static std::string apiHost();
  // 32 lower-case hex digits: the client id of the login and the "source" of a post.
  static std::string apiKey();
  // The address registered for the key, to which the login redirects with the token.
  static std::string redirectURI();
};

// Every operation is optional; the argument is the client.
class DoubanLoginDelegate {
 public:
  virtual ~DoubanLoginDelegate() = default;
  virtual void DoubanDidLogin(Douban&) {}
  virtual void DoubanDidNotLogin(Douban&) {}
  virtual void DoubanDidNotNetWork(Douban&) {}
  virtual void DoubanDidTimeOut(Douban&) {}
  virtual void DoubanDidLoginErr(Douban&, int errorNo) {}
};

// Every operation is optional; the argument is the client. Codes: 103 the token was
// refused, -1 any other failure.
class DoubanShareDelegate {
 public:
  virtual ~DoubanShareDelegate() = default;
  virtual void DoubanShareSuccess(Douban&) {}
  virtual void DoubanShareFailed(Douban&, int errorNo) {}
};

class Douban : public DoubanAuthorizeWebViewDelegate, public DoubanRequestDelegate {
 public:
  static constexpr double kLoginTimeout = 30;
  static constexpr const char* kAuthPath = "/service/auth2/auth";

  Douban() = default;
  // A login still waiting for its outcome ends with its page; a running post is cancelled.
  ~Douban() override;
  Douban(const Douban&) = delete;
  Douban& operator=(const Douban&) = delete;

  // Shows the authorisation page over the key window and starts loading it.
  void login(bool animated);
  // Posts the status; the client takes the object over.
  void shuoWithImage(std::unique_ptr<ShuoWithImageObject> shuo);
  // Cancels a running post; no callback follows.
  void disconnect();

  // The authorisation address: client id, redirect address and response type, in this
  // order, the values as they stand.
  static std::string authorizeAddress();

  DoubanLoginDelegate* loginDelegate() const { return loginDelegate_; }
  void setLoginDelegate(DoubanLoginDelegate* d) { loginDelegate_ = d; }  // not owned
  DoubanShareDelegate* shareDelegate() const { return shareDelegate_; }
  void setShareDelegate(DoubanShareDelegate* d) { shareDelegate_ = d; }  // not owned
  DoubanAuthorizeWebView* authWebView() const { return authWebView_.get(); }
  DoubanRequest* request() const { return request_.get(); }

  // DoubanAuthorizeWebViewDelegate: each clears the page's delegate and passes the
  // outcome on.
  void DoubanDidLogin(DoubanAuthorizeWebView&) override;
  void DoubanDidNotLogin(DoubanAuthorizeWebView&) override;
  void DoubanDidNotNetWork(DoubanAuthorizeWebView&) override;
  void DoubanDidTimeOut(DoubanAuthorizeWebView&) override;
  void DoubanDidLoginErr(DoubanAuthorizeWebView&, int errorNo) override;
  // DoubanRequestDelegate
  void DoubanRequestSuccess(DoubanRequest&) override;
  void DoubanRequestFailed(DoubanRequest&, int errorNo) override;

 private:
  DoubanLoginDelegate* loginDelegate_ = nullptr;
  DoubanShareDelegate* shareDelegate_ = nullptr;
  std::shared_ptr<DoubanRequest> request_;
  std::shared_ptr<DoubanAuthorizeWebView> authWebView_;
};
