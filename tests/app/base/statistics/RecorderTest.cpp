/*
 * Checks the text form of the statistics records. It compares each record class's format() output
 * with a fixed expected line, and checks that the device line PhoneInfo builds always has eleven
 * fields. It also shows that a record's time is fixed when the record is built, and runs
 * StatRecorder's parser over well-formed and malformed counter text. The fixture pins the manual
 * clock so every timestamped line carries T, and resets Statistics around each test so counters
 * and pending lines do not carry over.
 */
#include "app/base/Recorder.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/base/Statistics.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/TestEnv.h"

namespace {

constexpr double kShotTime = 1797149702;  // 2026-12-13 08:15:02 UTC
// T must stay in step with kShotTime: every timestamped expected line embeds it, so changing one
// without the other fails all of those rows.
const std::string T = "2026-12-13 08:15:02";

class RecorderTest : public kit_test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    // The clock is pinned before any record exists, because records take their time when they are
    // constructed.
    kit::Clock::setManualDate(kShotTime);
    kit::Bundle::reload();
    Statistics::resetForTesting();
  }
  void TearDown() override {
    Statistics::resetForTesting();
    // Device is reset here as well because the device-line test sets machineName and
    // systemVersion, and later tests must not see them.
    kit::Device::reset();
    KitTest::TearDown();
  }
};

TEST_F(RecorderTest, EveryRecordPrintsItsGoldenLine) {
  auto photo = std::make_shared<TakePhotoRecorder>();
  photo->cameraMode = 1;
  photo->filterID = 12;
  photo->mode = 1;
  photo->zoomScale = 1.5f;
  auto face = std::make_shared<FaceBeautyRecorder>(1, 1, 0, 2, 45, 0.5, 0.3, 0.2, 0.0, 0.1, 0.4);
  // These six counts come out at the end of the face record's line, after the eleven constructor
  // values.
  face->addSmoothSkinCountAndSkinTonCountAndEnlargeEyeCountAndSlimFaceCountAndFaceFlashClickCountAndSkinColorClickCount(
      1, 0, 2, 0, 0, 3);
  PuzzleActionHelper& h = Statistics::puzzleActionHelper();
  // The helper comes from Statistics, so it is cleared first; otherwise counts from earlier use
  // would add to the ones below.
  h.clear();
  // Each action is called a different number of times, 1 to 8, so the PuzzleActionRecord line
  // shows which count lands in which field: style 1 through delete 5, then two zeros, then
  // exchange 6, zoom 7 and drag 8.
  h.styleAction();
  for (int i = 0; i < 2; ++i) h.shuffleAction();
  for (int i = 0; i < 3; ++i) h.filterAction();
  for (int i = 0; i < 4; ++i) h.addAction();
  for (int i = 0; i < 5; ++i) h.deleteAction();
  for (int i = 0; i < 6; ++i) h.exchangeAction();
  for (int i = 0; i < 7; ++i) h.zoomAction();
  for (int i = 0; i < 8; ++i) h.dragAction();

  // The expected lines are kept exactly as printed, including the spaces inside records 7 and 9
  // and the field order that differs from the constructor's. For example, PhotoFilterRecorder(1,
  // 37, 20) prints 1,20,37 and PuzzleEditRecord(1, 4, 3, 2, 5, 9) prints 1,4,5,9,3,2.
  // CameraUseTimeRecorder and StatRecorder print the time string they were given, WelcomeStat
  // prints no time, and a bare Recorder prints [].
  std::vector<std::pair<std::shared_ptr<Recorder>, std::string>> table = {
      {photo, "[3," + T + ",0,1,0,12,0,0,0,0,0,1,0,1.500000]"},
      {std::make_shared<TakePhotoAndPreviewRecorder>(12, 1, 3), "[4," + T + ",12,1,3]"},
      {std::make_shared<ClipRecorder>(1, 30), "[5," + T + ",1,30]"},
      {std::make_shared<EnhancePhotoRecorder>(1, 96, 2, 40), "[6," + T + ",1,96,2,40]"},
      {face, "[7," + T + ",1,1,0,2,45,0.500000,0.300000,0.200000,0.000000,0.100000, 0.400000,1,0,2,0,0, 3]"},
      {std::make_shared<PhotoFilterRecorder>(1, 37, 20), "[8," + T + ",1,20,37]"},
      {std::make_shared<DravoRecorder>(1, 60, 2, 3, 50, 7, 1, 4), "[9," + T + ",1,60,2,3,50, 7,1,4]"},
      {std::make_shared<EditPhotoRecorder>(0, 12), "[10," + T + ",0,12]"},
      {std::make_shared<CameraUseTimeRecorder>("2026-12-13 09:00:00", 600), "[17,2026-12-13 09:00:00,600]"},
      {std::make_shared<ShareRecorder>(7, 0), "[18," + T + ",7,0]"},
      {std::make_shared<TovanuCallRecorder>(13, 1), "[19," + T + ",13,1]"},
      {std::make_shared<WelcomeStat>(12), "[20,12]"},
      {std::make_shared<PhotoJinShenRecorder>(1, 2, 15), "[22," + T + ",1,2,15]"},
      {std::make_shared<SettingAboutRecord>(1, 2, 3), "[40," + T + ",1,2,3]"},
      {std::make_shared<SettingEncourageRecord>(1), "[41," + T + ",1]"},
      {std::make_shared<SettingOpinionRecord>(0), "[42," + T + ",0]"},
      {std::make_shared<SettingVersionRecord>(1), "[43," + T + ",1]"},
      {std::make_shared<SettingSkinRecord>(1), "[44," + T + ",1]"},
      {std::make_shared<SettingSinaRecord>(2), "[45," + T + ",2]"},
      {std::make_shared<SettingYomiRecord>(3), "[46," + T + ",3]"},
      {std::make_shared<SettingAboutNewRecord>(), "[47," + T + "]"},
      {std::make_shared<SettingVistrelWebRecord>(4), "[48," + T + ",4]"},
      {std::make_shared<SettingWelcomeRecord>(5), "[49," + T + ",5]"},
      {std::make_shared<PuzzleEditRecord>(1, 4, 3, 2, 5, 9), "[50," + T + ",1,4,5,9,3,2]"},
      {std::make_shared<PuzzleActionRecord>(1), "[51," + T + ",1,1,2,3,4,5,0,0,6,7,8]"},
      {std::make_shared<DeletePhotoRecord>(1, 1), "[52," + T + ",1,1]"},
      {std::make_shared<DeleteCallBackRecord>(), "[53," + T + "]"},
      {std::make_shared<CameraFilterButtonRecord>(), "[55," + T + "]"},
      {std::make_shared<ShareButtonRecord>(), "[56," + T + "]"},
      {std::make_shared<PuzzleButtonRecord>(), "[57," + T + "]"},
      {std::make_shared<SkillRecord>(1, 2, 3, 4), "[58," + T + ",1,2,3,4]"},
      {std::make_shared<SkillDetailRecord>(1001, 2), "[59," + T + ",1001,2]"},
      {std::make_shared<AlbumLibrayRecord>(0, 5, 120), "[60," + T + ",0,5,120]"},
      {std::make_shared<SettingShareToFriendRecord>(1, 2, 3, 4), "[70," + T + ",1,2,3,4]"},
      {std::make_shared<PhotoClipButtonRecord>(1, 1, 2, 3, 4), "[71," + T + ",1,1,2,3,4]"},
      {std::make_shared<PhotoJinShenButtonRecorder>(1, 2, 3, 4), "[72," + T + ",1,2,3,4]"},
      {std::make_shared<SettingFilterMgrRecord>(1, 2), "[75," + T + ",1,2]"},
      {std::make_shared<SettingFilterChangeRecord>(14, 4), "[76," + T + ",14,4]"},
      {std::make_shared<SettingFilterInfoRecord>(7, 3, "0|1|2"), "[77," + T + ",7,3,0|1|2]"},
      {std::make_shared<ShareToFriendShareRecord>(3, 1), "[80," + T + ",3,1]"},
      {std::make_shared<ShareSkillRecord>(4, 0), "[81," + T + ",4,0]"},
      {std::make_shared<StatRecorder>(15, "2026-12-13", 7), "[15,2026-12-13,7]"},
      {std::make_shared<Recorder>(), "[]"},
  };
  // itemID is streamed so that a failing row names its record.
  for (auto& [record, line] : table) EXPECT_EQ(record->format(), line) << "record " << record->itemID;
}

TEST_F(RecorderTest, DeviceLineHasElevenFieldsWhateverTheModel) {
  ::setenv("TZ", "Asia/Shanghai", 1);
  // The line holds fields not passed to the constructor: the day of the pinned clock and the zone
  // name from TZ, which is why TZ is set before format() runs.
  PhoneInfo fixed("6.0", "v2.1.0 (build 1208)", "iPhone4_1", "uid-1", 2, 120, 1);
  EXPECT_EQ(fixed.format(),
            "[1,6.0,v2.1.0 (build 1208),iPhone4_1,uid-1,2,120,1001,2026-12-13,Asia/Shanghai,1]");

  // The machine name contains a comma, and phoneModel comes back with an underscore in its place,
  // so the name cannot split the line into extra fields.
  kit::Device::set("machineName", kit::Value("iPhone4,1"));
  kit::Device::set("systemVersion", kit::Value("5.1.1"));
  // PhoneInfo::current reads these album and photo counts back, as the checks below show.
  Statistics::instance().updateAlbumCountAndSysPhotoCount(3, 42);
  PhoneInfo now = PhoneInfo::current(0);
  ::unsetenv("TZ");
  EXPECT_EQ(now.phoneModel, "iPhone4_1");
  EXPECT_EQ(now.cameraVersion, "v2.1.0 (build 1208)");
  EXPECT_EQ(now.osVersion, "5.1.1");
  EXPECT_EQ(now.albumCount, 3);
  EXPECT_EQ(now.photoCount, 42);
  std::string line = now.format();
  // Eleven fields means ten commas.
  EXPECT_EQ(std::count(line.begin(), line.end(), ','), 10) << line;

  // A time-zone rule in TZ names no zone; its commas must not add fields either.
  ::setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
  line = now.format();
  ::unsetenv("TZ");
  EXPECT_EQ(std::count(line.begin(), line.end(), ','), 10) << line;
}

TEST_F(RecorderTest, ActionTimeIsTakenWhenTheRecordIsCreated) {
  ShareRecorder share(7, 0);
  // The clock moves 90 seconds, yet the pending line still shows T, so addActionRecorder keeps the
  // time taken in the constructor.
  advance(90);
  Statistics::instance().addActionRecorder(share);
  EXPECT_EQ(Statistics::instance().pendingLines(), std::vector<std::string>{"[18," + T + ",7,0]"});
}

TEST_F(RecorderTest, CounterTextParses) {
  struct Case {
    const char* text;
    int id;
    const char* day;
    int count;
  };
  // The cases cover a full line, and one or two fields, which give id -1, an empty day and count
  // 0. A non-numeric id and count parse as 0 while the day is kept. Fields after the third are
  // ignored: "2,d,3,4" gives id 2, day d and count 3.
  for (auto c : {Case{"15,2026-12-13,7", 15, "2026-12-13", 7}, Case{"15", -1, "", 0},
                 Case{"15,2026-12-13", -1, "", 0}, Case{"x,day,y", 0, "day", 0},
                 Case{"2,d,3,4", 2, "d", 3}}) {
    StatRecorder r = StatRecorder::initWithdata(c.text);
    EXPECT_EQ(r.itemID, c.id) << c.text;
    EXPECT_EQ(r.day, c.day) << c.text;
    EXPECT_EQ(r.count, c.count) << c.text;
  }
}

}  // namespace
