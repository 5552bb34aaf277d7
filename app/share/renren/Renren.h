// The program's one connection to Renren: the session kept in the share keys of the
// settings store, the OAuth 2.0 login (implicit grant) in a skinned page, and signed
// calls to the REST interface for the photo upload and the friend list.
//
// Each REST call keeps its own delegate: two callers in flight each hear about their own
// call, and disconnect() stops only the caller's. A delegate that goes away is forgotten
// (RenrenDelegate's destructor does it), so no reply reaches a freed object.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/share/renren/RORequest.h"
#include "app/share/renren/RORequestParam.h"
#include "app/share/renren/ROWebNavigationViewController.h"
#include "platform/foundation/Value.h"

class Renren;

// Every callback is optional.
class RenrenDelegate {
 public:
  virtual ~RenrenDelegate();
  virtual void renrenDidLogin(Renren&) {}
  virtual void renrenLoginFailWithError(Renren&, const kit::WebError& error) {}
  virtual void renrenDialogDidCancel(Renren&) {}
  virtual void renrenRequestDidReturnResponse(Renren&, const ROResponse& response) {}
  virtual void renrenRequestFailWithError(Renren&, const ROError& error) {}
  // False when the delegate does not take request failures (an alert then shows them).
  virtual bool answersRequestFailures() const { return true; }
};

class Renren : public RODialogDelegate, public RORequestDelegate {
 public:
  static Renren& sharedRenren();
  // Tests: the next sharedRenren() makes a new client.
  static void resetForTesting();

  // Loads the stored session, then whether it may be used: no pending logout, a token,
  // and an expiry later than now.
  bool isSessionValid();
  // The login; nothing happens while a valid session is stored.
  void authorizationInNavigationWithPermissonAndDelegate(const std::vector<std::string>& permissions,
                                                        RenrenDelegate* delegate);
  // Signed calls; false (and no callback) when the parameter object is not for that call
  // or the stored session is not valid.
  bool publishPhotoAndDelegate(const ROBaseParam& param, RenrenDelegate* delegate);
  bool getFriendsInfoAndDelegate(const ROBaseParam& param, RenrenDelegate* delegate);
  bool requestWithParamAndDelegate(const ROBaseParam& param, RenrenDelegate* delegate);
  // Cancels the calls that `caller` started.
  void disconnect(RenrenDelegate* caller);
  // Forgets a delegate that goes away: its login and its calls no longer report.
  void forgetDelegate(RenrenDelegate* delegate);

  const std::string& accessToken() const { return accessToken_; }
  const std::string& secret() const { return secret_; }
  const std::string& sessionKey() const { return sessionKey_; }
  const std::optional<kit::Date>& expirationDate() const { return expirationDate_; }
  const std::string& appKey() const { return appKey_; }
  const std::string& appId() const { return appId_; }
  const std::vector<std::string>& permissions() const { return permissions_; }
  // The login page while it is up.
  ROWebNavigationViewController* loginPage() const { return loginPage_.lock().get(); }
  size_t runningRequests() const { return requests_.size(); }

  void authDialogWithOperateType(const ROLoginResponse& response, int operateType) override;
  void requestDidLoad(RORequest&, const ROResponse& response) override;
  void requestDidFailWithROError(RORequest&, const ROError& error) override;

 private:
  Renren();
  void setGeneralRequestArgs(ROBaseParam& param) const;
  RenrenDelegate* takeDelegateOf(RORequest& request);

  struct Running {
    std::shared_ptr<RORequest> request;
    RenrenDelegate* delegate;
  };

  std::string accessToken_, secret_, sessionKey_;
  std::optional<kit::Date> expirationDate_;
  std::string appKey_, appId_;
  std::vector<std::string> permissions_;
  std::vector<Running> requests_;
  RenrenDelegate* renrenDelegate_ = nullptr;  // of the login
  std::weak_ptr<ROWebNavigationViewController> loginPage_;
};
