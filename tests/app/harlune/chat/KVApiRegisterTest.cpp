// This app's register entry on the chat app's board, the icon it carries, and what the
// program learns of the chat app.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "app/harlune/KVApiRegister.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Plist.h"
#include "tests/app/harlune/chat/ChatTestBase.h"

using namespace chat_test;
using kit::Value;

namespace {

// Tests can point the resource path at a bundle of their own, and tear-down puts the saved path
// back.
class KVApiRegisterTest : public ChatTest {
 protected:
  void TearDown() override {
    // savedResources_ stays empty unless useBundle ran, and only then is there a path to restore.
    if (!savedResources_.empty()) {
      ::setenv("QV_RESOURCES", savedResources_.c_str(), 1);
      kit::Paths::reload();
    }
    kit::Bundle::reload();
    ChatTest::TearDown();
  }

  // A bundle of its own: the program's Info dictionary with `info` over it, and icon
  // files whose bytes are their names.
  void useBundle(const Value::Dictionary& info, const std::vector<std::string>& icons) {
    // The first call saves the real resource path and Info dictionary. Later calls then merge over
    // the program's own info, not over an earlier test bundle.
    if (savedResources_.empty()) {
      savedResources_ = kit::Paths::resources();
      programInfo_ = kit::Bundle::info();
    }
    Value merged = programInfo_;
    for (auto& [k, v] : info) merged.set(k, v);
    std::string folder = dirs().file("bundle");
    kit::makeDirectories(folder);
    ASSERT_TRUE(kit::Plist::writeFile(folder + "/Info.plist", merged));
    // Each icon file's contents are its own name, so the bytes sent show which file was chosen.
    for (auto& name : icons) kit::writeFileAtomic(folder + "/" + name, name);
    ::setenv("QV_RESOURCES", folder.c_str(), 1);
    kit::Paths::reload();
    kit::Bundle::reload();
  }

  std::string savedResources_;
  Value programInfo_;
};

TEST_F(KVApiRegisterTest, OneEntryPerAppId) {
  kit_test::FakeChatApp chat;
  ASSERT_TRUE(TJApi::registerApp(kAppId));
  // Registering the same id twice leaves a single entry.
  ASSERT_TRUE(TJApi::registerApp(kAppId));
  auto entries = chat.registerEntries();
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 1u);
  const Value& entry = entries->at(kAppId);
  EXPECT_EQ(entry["appID"].toString(), kAppId);
  EXPECT_EQ(entry["appIdentifier"].toString(), "com.quorvane.qvcamera");
  EXPECT_EQ(entry["appName"].toString(), "QV相机");

  // A second id adds a second entry and keeps the first.
  ASSERT_TRUE(KVApiRegister::registerApp("tjsecond"));
  entries = chat.registerEntries();
  EXPECT_EQ(entries->size(), 2u);
  EXPECT_EQ(entries->count(kAppId), 1u);
  EXPECT_TRUE(kit::Pasteboard::withName("pallowin_register")->isPersistent());

  // An empty app id is refused.
  EXPECT_FALSE(TJApi::registerApp(""));
}

TEST_F(KVApiRegisterTest, TheProgramsBundleSendsItsOwnIcon) {
  for (double scale : {1.0, 2.0}) {
    kit::Screen::main().configure({320, 480}, scale);
    // Reset after configure so the icon choice sees the new scale.
    PallowinApiUtil::resetScreenScaleForTesting();
    auto expected = kit::readFile(kit::Paths::resources() + (scale == 2 ? "/Icon@2x.png" : "/Icon.png"));
    ASSERT_TRUE(expected && expected->size() > 8) << scale;
    Value::Dictionary entry = KVApiRegister::buildAppDictionary(kAppId);
    EXPECT_EQ(entry["appIcon"], Value(*expected)) << scale;
  }
}

TEST_F(KVApiRegisterTest, IconFollowsTheScreen) {
  using List = std::vector<std::string>;
  struct Case {
    const char* name;
    double scale;
    std::optional<List> iconFiles;
    const char* iconFile;
    List present;
    const char* sent;  // nullptr: no icon
  } cases[] = {
      {"2x screen takes the @2x name", 2, List{"Icon.png", "Icon@2x.png"}, nullptr,
       {"Icon.png", "Icon@2x.png"}, "Icon@2x.png"},
      {"1x screen takes the plain name", 1, List{"Icon@2x.png", "Icon.png"}, nullptr,
       {"Icon.png", "Icon@2x.png"}, "Icon.png"},
      {"nothing fits: the last name", 1, List{"a@2x.png", "b@2x.png"}, nullptr,
       {"a@2x.png", "b@2x.png"}, "b@2x.png"},
      {"empty list: the default name", 2, List{}, nullptr, {"Icon@2x.png"}, "Icon@2x.png"},
      {"single icon file", 1, std::nullopt, "Main.png", {"Main.png"}, "Main.png"},
      {"missing file: Icon.png", 2, List{"Gone@2x.png"}, nullptr, {"Icon.png"}, "Icon.png"},
      {"nothing readable", 2, List{"Gone@2x.png"}, nullptr, {}, nullptr},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Value::Dictionary info;
    Value::Array names;
    // When the case has no list, `names` stays empty and the key is set to an empty Value.
    if (c.iconFiles) names.assign(c.iconFiles->begin(), c.iconFiles->end());
    // No list: the program's own list is taken out of the merged dictionary.
    info["CFBundleIconFiles"] = c.iconFiles ? Value(names) : Value();
    if (c.iconFile) info["CFBundleIconFile"] = c.iconFile;
    // The bundle folder is cleared so files from earlier cases cannot be picked up. The last two
    // cases differ only in which files exist.
    std::filesystem::remove_all(dirs().file("bundle"));
    useBundle(info, c.present);
    kit::Screen::main().configure({320, 480}, c.scale);
    PallowinApiUtil::resetScreenScaleForTesting();
    Value::Dictionary entry = KVApiRegister::buildAppDictionary(kAppId);
    if (c.sent) {
      // The icon must be the bytes of the chosen file, which are that file's name.
      EXPECT_EQ(entry["appIcon"], Value(kit::Data(c.sent, c.sent + strlen(c.sent))));
    } else {
      EXPECT_EQ(entry.count("appIcon"), 0u);
    }
  }
}

TEST_F(KVApiRegisterTest, ChatAppVersion) {
  // With no fake chat app there is no version and no support.
  EXPECT_EQ(TJApi::getTJAppSupportMaxApiVersion(), "");
  EXPECT_FALSE(TJApi::isTJAppSupportApi());
  {
    // A fake chat app that takes no messages still yields an empty version.
    kit_test::FakeChatApp oldChat(false);  // opens, but takes no messages
    EXPECT_EQ(TJApi::getTJAppSupportMaxApiVersion(), "");
  }
  kit_test::FakeChatApp chat;
  EXPECT_TRUE(TJApi::isTJAppSupportApi());
  EXPECT_EQ(TJApi::getTJAppSupportMaxApiVersion(), "1.0");
  // A version written by the chat app replaces the "1.0" reported before.
  chat.writeInfoVersion("1.5");
  EXPECT_EQ(TJApi::getTJAppSupportMaxApiVersion(), "1.5");
}

}  // namespace
