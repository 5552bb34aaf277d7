// The Info settings of the firm's microblog and of Sina Weibo pointed at their loopback
// doubles, with the official accounts that a follow adds.
#pragma once

#include <string>

#include "app/harlune/OpenSdkBase.h"
#include "app/share/friends/ShareAddFriend.h"
#include "app/share/sina/WBEngine.h"
#include "platform/foundation/Bundle.h"
#include "tests/fakes/microblog/FakeMicroblog.h"
#include "tests/fakes/sina/FakeSina.h"

namespace kit_test {

inline void pointInfoAtMicroblog(const FakeMicroblog& fake) {
  auto set = [](const char* key, const std::string& value) { kit::Bundle::setInfoValueForTesting(key, value); };
  set(OpenSdkBase::kAppKeyKey, fake.account().appKey);
  set(OpenSdkBase::kAppSecretKey, fake.account().appSecret);
  set(OpenSdkBase::kRedirectUriKey, fake.account().redirectUri);
  set(OpenSdkBase::kOpenHostKey, fake.account().host);
  set(OpenSdkBase::kOfficialAccountKey, "qvcamera");
}

inline void pointInfoAtSina(const FakeSina& fake) {
  auto set = [](const char* key, const std::string& value) { kit::Bundle::setInfoValueForTesting(key, value); };
  set(WBEngine::kAppKeyKey, fake.account().appKey);
  set(WBEngine::kAppSecretKey, fake.account().appSecret);
  set("SinaApiHost", fake.account().host);
  set(ShareAddFriend::kSinaScreenNameKey, "QV相机");
  set(ShareAddFriend::kSinaUserIdKey, "3207418853");
}

}  // namespace kit_test
