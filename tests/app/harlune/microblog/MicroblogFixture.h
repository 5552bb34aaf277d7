// The microblog double on loopback, the client's Info settings pointed at it, and the
// random source scripted per test.
#pragma once

#include <memory>

#include "app/harlune/OpenSdkBase.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/Random.h"
#include "tests/fakes/microblog/FakeMicroblog.h"
#include "tests/support/TestEnv.h"

namespace kit_test {

class MicroblogTest : public KitTest {
 protected:
  // Random is reset before the double is built, so no script from an earlier test leaks in.
  // useAccount with a default-constructed Account means fake() and account() are usable in every
  // test, even one that never calls useAccount itself.
  void SetUp() override {
    KitTest::SetUp();
    kit::Random::resetForTesting();
    useAccount({});
  }
  // The connection simulation and the random script are cleared before the double is destroyed.
  // Bundle::reload runs after that, so the Info values written by useAccount do not outlast the
  // test.
  void TearDown() override {
    kit::HttpClient::setSimulatesNoConnection(false);
    kit::Random::resetForTesting();
    double_.reset();
    kit::Bundle::reload();
    KitTest::TearDown();
  }
  // The previous double is destroyed before the new one is built, so at most one exists at a time.
  // The four Info values are copied from the same account, so the client reads the keys and host
  // of the double now serving.
  void useAccount(FakeMicroblog::Account account) {
    double_.reset();
    double_ = std::make_unique<FakeMicroblog>(account);
    kit::Bundle::setInfoValueForTesting(OpenSdkBase::kAppKeyKey, account.appKey);
    kit::Bundle::setInfoValueForTesting(OpenSdkBase::kAppSecretKey, account.appSecret);
    kit::Bundle::setInfoValueForTesting(OpenSdkBase::kRedirectUriKey, account.redirectUri);
    kit::Bundle::setInfoValueForTesting(OpenSdkBase::kOpenHostKey, account.host);
  }
  // Dereferences the current double, which exists from SetUp until TearDown because SetUp always
  // installs one.
  FakeMicroblog& fake() { return *double_; }
  const FakeMicroblog::Account& account() { return double_->account(); }

 private:
  std::unique_ptr<FakeMicroblog> double_;
};

}  // namespace kit_test
