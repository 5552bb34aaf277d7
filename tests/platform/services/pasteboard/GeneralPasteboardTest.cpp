/*
 * Checks the general pasteboard's text and types, starting empty after resetForTesting. Each
 * change posts a notification, and an observer records whether that change added types.
 */
#include "platform/services/GeneralPasteboard.h"

#include <gtest/gtest.h>

#include "platform/foundation/NotificationCenter.h"

using kit::GeneralPasteboard;

TEST(GeneralPasteboardTest, ChangesAreNoticedWithTheTypesTheyAdded) {
  GeneralPasteboard::resetForTesting();
  std::vector<bool> added;
  auto watch = kit::NotificationCenter::defaultCenter().observe(
      GeneralPasteboard::kChangedNotification,
      [&](const kit::Notification& n) { added.push_back(GeneralPasteboard::typesWereAdded(n.userInfo)); });
  EXPECT_FALSE(GeneralPasteboard::string());
  EXPECT_TRUE(GeneralPasteboard::types().empty());

  GeneralPasteboard::setString("1234567");
  EXPECT_EQ(GeneralPasteboard::string(), "1234567");
  EXPECT_EQ(GeneralPasteboard::types(), std::vector<std::string>{GeneralPasteboard::kTextType});
  GeneralPasteboard::setString(std::nullopt);
  EXPECT_FALSE(GeneralPasteboard::string());
  GeneralPasteboard::setString("");  // an empty text is still a text
  EXPECT_EQ(GeneralPasteboard::string(), "");
  // Clearing to nullopt added nothing; setting the empty string added the text type again.
  EXPECT_EQ(added, (std::vector<bool>{true, false, true}));
  GeneralPasteboard::resetForTesting();
}
