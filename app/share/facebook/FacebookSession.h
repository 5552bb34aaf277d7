// The Facebook client's session: the user's login to Facebook with its permissions and
// its access token. One session is the active one; the share login, the sender and the
// application's URL route all work on it.
//
// A session reports through its state handler, given when it is opened: the handler is
// called at every change of state after that (open, closed, login failed) until the
// session is closed, the close included, and then let go. Closing drops the token from
// the session; closing with clearing also removes it from the token cache, which keeps
// it between runs in the keychain (so it is enciphered at rest).
//
// Everything runs on the main thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/share/facebook/FacebookLoginPage.h"
#include "platform/foundation/Dates.h"
#include "platform/foundation/Url.h"

// The client's settings, from the Info dictionary.
struct FacebookSettings {
  static constexpr const char* kAppIdKey = "FacebookAppId";
  static constexpr const char* kDialogHostKey = "FacebookDialogHost";
  static constexpr const char* kGraphHostKey = "FacebookGraphHost";

  static std::string appId();
  static std::string dialogHost();
  static std::string graphHost();
  // Where the login dialog sends its answer (caught, never loaded).
  static std::string successAddress();
};

enum class FacebookSessionState : int {
  Created = 0,
  CreatedTokenLoaded = 1,  // a cached token is there to open with
  CreatedOpening = 2,      // the login page is up
  Open = 513,
  ClosedLoginFailed = 257,
  Closed = 258,
};

// What a client failure says. Library failures have their own domain; a login page that
// failed to load passes the platform's URL error on as it is.
struct FacebookError {
  static constexpr const char* kDomain = "QVFacebookErrorDomain";
  static constexpr int kLoginFailed = 2;
  // Every failed exchange with the graph service (an error status or a transport
  // failure, whose code is kept as the inner code).
  static constexpr int kHTTPError = 5;

  std::string domain = kDomain;
  int code = 0;
  int innerCode = 0;
  bool cancelled = false;  // a login the user cancelled
};

class FacebookSession : public std::enable_shared_from_this<FacebookSession>, public FacebookLoginPageDelegate {
 public:
  using StateHandler =
      std::function<void(FacebookSession&, FacebookSessionState, const std::optional<FacebookError>&)>;
  // The only login there is here: the client's own inline page.
  static constexpr int kLoginBehaviorInlineWebView = 2;

  // A session with these permissions; it loads a cached token that has not expired.
  explicit FacebookSession(std::vector<std::string> permissions = {});
  ~FacebookSession() override;

  // The active session: the one last made active, else a new one without permissions.
  static std::shared_ptr<FacebookSession> activeSession();
  static void setActiveSession(std::shared_ptr<FacebookSession> session);
  // Tests: no active session.
  static void resetForTesting();

  // Opens with a cached token at once, else shows the login page. Only a session that
  // has not been opened yet opens; the handler serves it until it is closed.
  void openWithBehavior(int behavior, StateHandler handler);
  // Opens with the cached token, never with a page; the handler hears the outcome
  // (login failed when there is no token to open with).
  void openFromCache(StateHandler handler);
  void close();
  void closeAndClearTokenInformation();

  // The application's route for incoming URLs of host "authorize"
  // ("fb<app id>://authorize#access_token=…&expires_in=…"): taken only by a session
  // whose login is under way, and only with the app's own scheme.
  bool handleOpenURL(const kit::Url& url);
  // Back in the foreground: a login waiting for an answer from outside that never came
  // is given up.
  void handleDidBecomeActive();

  FacebookSessionState state() const { return state_; }
  bool isOpen() const { return state_ == FacebookSessionState::Open; }
  const std::vector<std::string>& permissions() const { return permissions_; }
  const std::string& accessToken() const { return accessToken_; }
  const std::optional<kit::Date>& expirationDate() const { return expirationDate_; }
  // The login page while it is up.
  FacebookLoginPage* loginPage() const { return loginPage_.get(); }

  // FacebookLoginPageDelegate
  void fbDialogLogin(const std::string& token, const kit::Date& expiration) override;
  void fbDialogNotLogin(bool cancelled) override;
  void fbDialogNotLoginWithError(const kit::WebError& error) override;

 private:
  void openWithToken(const std::string& token, const kit::Date& expiration);
  void loginFailed(FacebookError error);
  void dropLoginPage();
  // Moves to `state` and tells the handler; a closing state lets the handler go.
  void transition(FacebookSessionState state, const std::optional<FacebookError>& error);

  std::vector<std::string> permissions_;
  FacebookSessionState state_ = FacebookSessionState::Created;
  std::string accessToken_;
  std::optional<kit::Date> expirationDate_;
  StateHandler handler_;
  std::shared_ptr<FacebookLoginPage> loginPage_;
};
