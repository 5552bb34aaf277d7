// What the HTTP client's tests share: the client's switches and the cookie store put
// back after each case, and a fetch that waits on the main loop for its completion.
#pragma once

#include <optional>

#include "platform/foundation/Cookie.h"
#include "platform/foundation/HttpClient.h"
#include "tests/support/TestEnv.h"
#include "tests/support/Waits.h"

namespace kit_test {

class HttpTestFixture : public KitTest {
 protected:
  void TearDown() override {
    kit::HttpClient::setSimulatesNoConnection(false);
    kit::HttpClient::setRouteTableFolder("");
    kit::HttpClient::clearHostOverrides();
    kit::CookieStore::shared().removeAll();
    KitTest::TearDown();
  }

  // Fetches on the main loop and pumps it until the completion ran.
  kit::HttpResult fetch(kit::HttpRequest request) {
    std::optional<kit::HttpResult> result;
    kit::HttpClient::fetch(std::move(request), [&](const kit::HttpResult& r) { result = r; });
    EXPECT_TRUE(kit_test::waitUntil([&] { return result.has_value(); }));
    return result.value_or(kit::HttpResult{});
  }
};

}  // namespace kit_test
