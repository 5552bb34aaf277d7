// Facebook (share service code 10) in the share framework: a login opens a fresh
// session on the client's inline page and stores the session's expiry; logging out
// removes it and closes the session with its token (Facebook has no delayed logout).
// Its compose screen is SharePublishFacebook.
//
// The session's state handler outlives this object and holds it weakly: a later close
// of the session (a logout, a rejected post, the next login) reports shareDidLoginErr
// to the delegate of a login object that still exists, and to nobody otherwise.
#pragma once

#include <memory>
#include <optional>

#include "app/share/ShareLoginBase.h"
#include "app/share/facebook/FacebookSession.h"

class ShareLoginFacebook : public ShareLoginBase, public std::enable_shared_from_this<ShareLoginFacebook> {
 public:
  static constexpr int kServiceCode = 10;

  // Makes this service's login known to the share framework.
  static void registerService();

  void shareLogin() override;
  void shareLoginOut() override;
  std::shared_ptr<SharePublishBase> createSharePhotoBase() override;

  // The state handler's work.
  void sessionStateChanged(FacebookSession& session, FacebookSessionState state,
                           const std::optional<FacebookError>& error);
};
