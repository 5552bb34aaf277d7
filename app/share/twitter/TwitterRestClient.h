// The base of the Twitter client: what the login engine needs of a REST client, which is
// its delegate (told when a token request fails) and the signed-in user's name.
#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Value.h"

class TwitterRestClient;

// Every callback is optional.
class TwitterRestClientDelegate {
 public:
  virtual ~TwitterRestClientDelegate() = default;
  // A token request failed; `data` is the reply body (empty for a transport failure).
  virtual void requestFailed(TwitterRestClient&, const kit::Data& data) {}
};

class TwitterRestClient {
 public:
  explicit TwitterRestClient(TwitterRestClientDelegate* delegate = nullptr) : delegate_(delegate) {}
  virtual ~TwitterRestClient() = default;

  // Not owned.
  TwitterRestClientDelegate* delegate() const { return delegate_; }
  void setDelegate(TwitterRestClientDelegate* delegate) { delegate_ = delegate; }
  const std::optional<std::string>& username() const { return username_; }
  void setUsername(std::optional<std::string> name) { username_ = std::move(name); }

 private:
  TwitterRestClientDelegate* delegate_;
  std::optional<std::string> username_;
};
