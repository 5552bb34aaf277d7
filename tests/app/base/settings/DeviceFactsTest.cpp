/*
 * Checks device facts and small settings-area helpers against faked platform state: machine names,
 * system versions and preferred languages set through kit::Device map to the numeric codes
 * QVDevice returns, and the info line joins them. A second fixture drives the location-permission
 * object, recording both what its delegate hears and each kAuthorizationAcquire notice, with the
 * system version set before the settings manager is made. The remaining tests cover file helpers
 * under the documents directory, parsing property lists by expected root kind, the recently-used
 * cache, and the resource queue's order and the thread on which its captured state is destroyed.
 */
#include <atomic>
#include <filesystem>
#include <vector>

#include "app/base/DataCache.h"
#include "app/base/Helpers.h"
#include "app/base/QVDevice.h"
#include "app/base/QVFileManage.h"
#include "app/base/ResourceLoaderQueue.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Plist.h"
#include "platform/foundation/RunLoop.h"
#include "tests/app/base/settings/SettingsTestBase.h"

namespace {
using kit::AuthorizationStatus;
using kit::Permission;
using kit::Value;

// Adds nothing to SettingsTestBase; it only gives these tests their own suite name.
class DeviceFactsTest : public SettingsTestBase {};

// Each row sets the faked machine name and expects that code from deviceType(); names the table
// does not match, such as later models or a 64-bit simulator, give 0.
TEST_F(DeviceFactsTest, MachineNamesGiveModelCodes) {
  std::pair<const char*, int> table[] = {
      {"i386", 1},       {"iPod1,1", 2},     {"iPod4,1", 10},  {"iPod5,1", 0},
      {"iPhone1,1", 3},  {"iPhone1,2", 6},   {"iPhone2,1", 9}, {"iPhone3,1", 11},
      {"iPhone4,1", 12}, {"iPhone5,2", 13},  {"iPhone6,1", 0}, {"iPad1,1", 4},
      {"iPad2,1", 7},    {"iPad3,1", 0},     {"x86_64", 0},
  };
  for (auto [machine, code] : table) {
    kit::Device::set("machineName", Value(machine));
    EXPECT_EQ(QVDevice::deviceType(), code) << machine;
  }
  // Clearing the machine name is not the same as an unknown name: the expected code is at least
  // 12, not 0.
  kit::Device::set("machineName", Value());
  EXPECT_GE(QVDevice::deviceType(), 12);  // the default takes the full-quality previews
}

// Matching is by the listed major.minor prefixes, not by major version alone: 6.0 and 6.0.1 both
// give 3, while 6.1, 5.1 and 7.0 give 0.
TEST_F(DeviceFactsTest, SystemVersionsGiveVersionCodes) {
  std::pair<const char*, int> table[] = {
      {"6.0.1", 3}, {"6.0", 3}, {"6.1", 0}, {"5.0", 2}, {"5.1", 0}, {"4.0.2", 1}, {"7.0", 0},
  };
  for (auto [version, code] : table) {
    kit::Device::set("systemVersion", Value(version));
    EXPECT_EQ(QVDevice::osVersion(), code) << version;
  }
  // systemVersion() keeps only the leading major.minor as a float, so 6.0.1 reads back as 6.0.
  kit::Device::set("systemVersion", Value("6.0.1"));
  EXPECT_FLOAT_EQ(QVDevice::systemVersion(), 6.0f);
}

// Only the first preferred language decides: each row puts its candidate ahead of "en", yet "fr"
// and "en-GB" both fall to code 22 and id "0", so the second entry is never used and regional
// English is not plain English.
TEST_F(DeviceFactsTest, LanguagesGiveLanguageCodesAndIds) {
  struct {
    const char* lang;
    int code;
    const char* id;
  } table[] = {{"zh-Hans", 2, "1"}, {"zh-Hant", 2, "1"}, {"en", 4, "2"}, {"fr", 22, "0"}, {"en-GB", 22, "0"}};
  for (auto& row : table) {
    kit::Device::set("languages", Value(Value::Array{Value(row.lang), Value("en")}));
    EXPECT_EQ(QVDevice::language(), row.code) << row.lang;
    EXPECT_EQ(QVDevice::GetLanguageID(), row.id) << row.lang;
    // languageString echoes the first entry unchanged, even when the code fell back to 22.
    EXPECT_EQ(QVDevice::languageString(), row.lang);
  }
}

// System version 6.0 and machine iPhone5,2 are not set here, so the expected line relies on the
// fixture's starting device facts; only the bundle version and build come from the two values set
// above.
TEST_F(DeviceFactsTest, InfoLineNamesSystemDeviceIdAndVersion) {
  kit::Bundle::setInfoValueForTesting("CFBundleVersion", Value("3.0"));
  kit::Bundle::setInfoValueForTesting("PublishCodeVersion", Value("42"));
  EXPECT_EQ(QVDevice::info(), "system version: 6.0; device name: iPhone5,2; device UID: " +
                                  QVDevice::getdeviceUID() + "; appversion: v3.0 (build 42)");
}

// Records what the permission object tells its delegate.
struct FakeDelegate : QVAuthorizationDelegate {
  // Every answer the delegate receives, in order; the tests compare both the values and how many
  // arrived.
  std::vector<bool> answers;
  void authorizationDetermined(bool granted) override { answers.push_back(granted); }
};

// Sets up the permission object as it is at launch and appends each kAuthorizationAcquire notice's
// userInfo, read as a bool, to posted.
class AuthorizationTest : public SettingsTestBase {
 protected:
  void SetUp() override {
    SettingsTestBase::SetUp();
    kit::Device::set("systemVersion", Value("5.0"));  // the location-permission path
    QVSettingManager::defaultManager();  // made at launch, before any answer
    delegate = std::make_shared<FakeDelegate>();
    QVAuthorization::authorization().setDelegate(delegate);
    observation = kit::NotificationCenter::defaultCenter().observe(
        kAuthorizationAcquire, [this](const kit::Notification& n) { posted.push_back(n.userInfo.toBool()); });
  }
  std::shared_ptr<FakeDelegate> delegate;
  kit::Observation observation;
  std::vector<bool> posted;
};

TEST_F(AuthorizationTest, AnAnswerPostsAcquireAndTellsTheDelegateWhileAlbumUnopened) {
  // The faked system answers Denied when asked; the answer only lands once the main run loop runs,
  // so updatingLocation is still true right after the request.
  Permission::setRequestAnswer(Permission::Kind::Location, AuthorizationStatus::Denied);
  auto& auth = QVAuthorization::authorization();
  auth.requestAuthorization();
  // A request not yet answered uses the "locationManager_b" purpose text; an answered one switches
  // to "locationManager_a".
  EXPECT_EQ(auth.purpose(), kit::Bundle::localizedString("locationManager_b"));
  EXPECT_TRUE(auth.updatingLocation());
  kit::RunLoop::main().runUntilIdle();
  EXPECT_EQ(posted, std::vector<bool>{false});
  EXPECT_EQ(delegate->answers, std::vector<bool>{false});
  EXPECT_FALSE(auth.updatingLocation());
  // After a denial the permission counts as determined but acquire() is false: answered, not
  // granted.
  EXPECT_TRUE(QVAuthorization::determined());
  EXPECT_FALSE(QVAuthorization::acquire());

  // Once the album was opened, the delegate is no longer told; the notice still goes.
  QVSettingManager::setUserDefaultsWithBOOLValue("app_clickedAlbum", true);
  // The status-change handler is called directly, as the system would call it, with Authorized
  // after app_clickedAlbum was set.
  auth.locationManagerDidChangeAuthorizationStatus(AuthorizationStatus::Authorized);
  EXPECT_EQ(posted, (std::vector<bool>{false, true}));
  EXPECT_EQ(delegate->answers.size(), 1u);
  // An answered request is not asked again; its purpose text is the other one.
  auth.requestAuthorization();
  EXPECT_EQ(auth.purpose(), kit::Bundle::localizedString("locationManager_a"));
  EXPECT_FALSE(auth.updatingLocation());
}

// Only the first Authorized change posts a notice: neither the return to NotDetermined nor the
// later Restricted report adds to posted.
TEST_F(AuthorizationTest, APermissionBackToUnansweredClearsClickedAlbum) {
  QVSettingManager::setUserDefaultsWithBOOLValue("app_clickedAlbum", true);
  Permission::setStatus(Permission::Kind::Location, AuthorizationStatus::Authorized);
  kit::RunLoop::main().runUntilIdle();
  Permission::setStatus(Permission::Kind::Location, AuthorizationStatus::NotDetermined);
  kit::RunLoop::main().runUntilIdle();
  EXPECT_FALSE(QVSettingManager::getBOOLUserDefaults("app_clickedAlbum"));
  auto& auth = QVAuthorization::authorization();
  auth.locationManagerDidChangeAuthorizationStatus(AuthorizationStatus::Restricted);
  EXPECT_EQ(posted, std::vector<bool>{true});
}

// With system version 6.0, acquire() reads the photo-library status instead of location, and a
// location change reaches neither the notice nor the delegate.
TEST_F(AuthorizationTest, TheNewestSystemPassesNoAnswerOn) {
  kit::Device::set("systemVersion", Value("6.0"));
  Permission::setStatus(Permission::Kind::PhotoLibrary, AuthorizationStatus::Authorized);
  EXPECT_TRUE(QVAuthorization::acquire());  // read from the photo library
  QVAuthorization::authorization().locationManagerDidChangeAuthorizationStatus(AuthorizationStatus::Denied);
  EXPECT_TRUE(posted.empty());
  EXPECT_TRUE(delegate->answers.empty());
}

TEST_F(DeviceFactsTest, FileOperationsAnswerAsDocumented) {
  std::string missing = QVFileManage::appendDocDirectory("missing");
  // Removing a path that does not exist still reports success.
  EXPECT_TRUE(QVFileManage::removeFile(missing));
  std::string dir = QVFileManage::appendDocDirectory("DIY");
  EXPECT_TRUE(QVFileManage::createDocDirectory(dir));
  std::string file = kit::joinPath(dir, "a.txt");
  kit::writeFileAtomic(file, std::string("a"));
  EXPECT_TRUE(QVFileManage::createDocDirectory(file));  // exists: nothing made
  EXPECT_FALSE(std::filesystem::is_directory(file));
  // Creating a directory under a missing parent fails, so no intermediate directories are made.
  EXPECT_FALSE(QVFileManage::createDocDirectory(kit::joinPath(missing, "child")));
  std::string other = kit::joinPath(dir, "b.txt");
  kit::writeFileAtomic(other, std::string("b"));
  EXPECT_TRUE(QVFileManage::moveFile(file, other));  // replaces the destination
  EXPECT_EQ(kit::readTextFile(other), "a");
  EXPECT_FALSE(QVFileManage::isfileExists(file));
  // The first move took the source away, so a second move of it fails.
  EXPECT_FALSE(QVFileManage::moveFile(file, other));
  EXPECT_TRUE(QVFileManage::removeFile(dir));
}

TEST_F(DeviceFactsTest, CopyReplacesTheDestinationAndNothingIsLostOntoItself) {
  std::string a = QVFileManage::appendDocDirectory("a.txt");
  std::string b = QVFileManage::appendDocDirectory("b.txt");
  kit::writeFileAtomic(a, std::string("a"));
  kit::writeFileAtomic(b, std::string("b"));
  EXPECT_TRUE(QVFileManage::copyFile(a, b));
  EXPECT_EQ(kit::readTextFile(b), "a");
  EXPECT_EQ(kit::readTextFile(a), "a");
  EXPECT_FALSE(QVFileManage::copyFile(QVFileManage::appendDocDirectory("missing"), b));
  EXPECT_EQ(kit::readTextFile(b), "a");  // nothing to copy: the destination stays
  // Removing the destination first would remove the source itself.
  std::string sameA = kit::joinPath(QVFileManage::docDirectory(), "./a.txt");
  // Moving a file onto itself under another spelling succeeds and leaves it in place.
  EXPECT_TRUE(QVFileManage::moveFile(a, sameA));
  // Copying onto itself succeeds too and the content survives.
  EXPECT_TRUE(QVFileManage::copyFile(a, sameA));
  EXPECT_EQ(kit::readTextFile(a), "a");
}

// Binary and XML property lists both parse; arrayWithData accepts only an array root,
// dictionaryWithContentsOfData only a dictionary root, and bytes that are no property list give
// nothing.
TEST_F(DeviceFactsTest, PropertyListDataReadsOnlyAsTheExpectedKind) {
  auto array = *kit::Plist::writeBinary(Value(Value::Array{Value(1)}));
  auto dict = *kit::Plist::write(Value(Value::Dictionary{{"a", Value(1)}}), kit::Plist::Format::Xml);
  EXPECT_TRUE(Helpers::arrayWithData(array));
  EXPECT_FALSE(Helpers::arrayWithData(dict));
  EXPECT_TRUE(Helpers::dictionaryWithContentsOfData(dict));
  EXPECT_FALSE(Helpers::dictionaryWithContentsOfData(array));
  EXPECT_FALSE(Helpers::arrayWithData(kit::Data{1, 2, 3}));
}

TEST_F(DeviceFactsTest, DataCacheDropsTheLeastRecentlyUsed) {
  // Capacity 2: trace a, b inserted; reading a makes b the least recent; inserting c then evicts b
  // and count stays 2.
  DataCache cache(2);
  cache.setObjectForKey(Value(1), "a");
  cache.setObjectForKey(Value(2), "b");
  EXPECT_EQ(cache.objectForKey("a"), Value(1));  // "b" is now the least recent
  cache.setObjectForKey(Value(3), "c");
  EXPECT_TRUE(cache.objectForKey("b").isNull());
  EXPECT_EQ(cache.objectForKey("a"), Value(1));
  EXPECT_EQ(cache.count(), 2u);
}

// Twenty tasks appended in order must also run in that order, which tasks on concurrent workers
// would not guarantee.
TEST_F(DeviceFactsTest, ResourceQueueRunsTasksOneAtATimeInOrder) {
  ResourceLoaderQueue::Init();
  std::vector<int> order;
  // order is captured by reference without a lock; only queue tasks touch it, one at a time, and
  // it is read after Destroy has waited for them.
  for (int i = 0; i < 20; ++i) ResourceLoaderQueue::AddTask([&order, i] { order.push_back(i); });
  ResourceLoaderQueue::Destroy();  // waits for what was queued
  std::vector<int> expected(20);
  for (int i = 0; i < 20; ++i) expected[i] = i;
  EXPECT_EQ(order, expected);
  // Destroy tears the queue down, so exists() is false until Init runs again.
  EXPECT_FALSE(ResourceLoaderQueue::exists());
}

// A resource task may hold the last reference to what lives on the main thread (the
// viewer's data source, after the viewer closed): what it captured is let go there.
TEST_F(DeviceFactsTest, WhatAResourceTaskHeldIsLetGoOnTheMainThread) {
  // Records in its destructor which thread destroyed it: 1 for the main thread, 2 for any other.
  struct Held {
    explicit Held(std::atomic<int>* w) : where(w) {}
    ~Held() { *where = kit::RunLoop::main().isMainThread() ? 1 : 2; }
    std::atomic<int>* where;
  };
  std::atomic<int> where{0};
  ResourceLoaderQueue::Init();
  // The task's lambda holds the only shared_ptr to Held, so letting it go on the queue thread
  // would record 2.
  ResourceLoaderQueue::AddTask([held = std::make_shared<Held>(&where)] {});
  ResourceLoaderQueue::Destroy();  // waits for what was queued
  // The release is handed to the main thread, so the main run loop has to be pumped before where
  // leaves 0.
  EXPECT_TRUE(kit::RunLoop::main().runUntil([&] { return where != 0; }, 10));
  EXPECT_EQ(where.load(), 1);
}

}  // namespace
