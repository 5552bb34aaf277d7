// Usage statistics: the one process-wide collector of event lines and per-day counters.
// Lines stay in memory during a statistics period and go to per-day files under
// Documents/static when the period ends or the UTC day changes; at each period start the
// finished days are uploaded and old files dropped on the "StaticsQueue" worker.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace kit {
class SerialQueue;
}

class Recorder;
class StatRecorder;
class PuzzleActionHelper;

class Statistics {
 public:
  // Timer slot shared by the editors (reached through the slot-less operations).
  static constexpr int kDefaultActionSlot = 5;
  static constexpr int kActionSlotCount = 23;
  // Counter of statistics periods started.
  static constexpr int kPeriodCounterID = 2;
  // Days kept on disk (today included) and days offered for upload (today excluded).
  static constexpr int kKeepDays = 15;
  static constexpr int kUploadDays = 14;

  // The process-wide object, created on first use.
  static Statistics& instance();
  // Tests: drops the object (after draining its queue) so the next instance() is fresh.
  static void resetForTesting();

  // Records one event: the record's line is taken now; the record is not kept.
  // Safe from any thread: lines from several threads are never lost or interleaved.
  void addActionRecorder(const Recorder& recorder);
  // The counter of the id for the current day, created with count 0 when missing.
  std::shared_ptr<StatRecorder> getStatRecorderByID(int itemID);

  // Timer slots: begin stores now, the duration is now minus the slot in whole seconds.
  void beginAction(int slot);
  int getActionDuration(int slot);
  void beginAction() { beginAction(kDefaultActionSlot); }
  int getActionDuration() { return getActionDuration(kDefaultActionSlot); }

  // Counts reported by the album data for the device-information line.
  void updateAlbumCountAndSysPhotoCount(int albums, int savedPhotos);
  int albumCount() const;
  int systemPhotosCount() const;

  // Statistics period: start (launch, foreground) and end (background).
  void onAppBegin();
  void onAppStop();

  // Posted (on the calling thread) at a period start, at most once per UTC day: the
  // share services' friend lists are refreshed on it, as the program's root arranges.
  static constexpr const char* kNewDayNotification = "QVStatisticsNewDay";

  // "v<CFBundleVersion> (build <PublishCodeVersion>)" and "v<CFBundleVersion>".
  static std::string getAppVersion();
  static std::string getLargeAppVersion();
  // The distribution channel, Info "APPChannelId" read as an integer (0 when missing).
  static int channelId();

  // The collage editor's shared gesture counters.
  static PuzzleActionHelper& puzzleActionHelper();

  // Time strings in UTC: "yyyy-MM-dd" and "yyyy-MM-dd HH:mm:ss" of the clock's date.
  static std::string currentDay();
  static std::string currentDay8() { return currentDay(); }
  static std::string currentTime() { return currentUTCTime(); }
  static std::string currentUTCTime();
  static std::string time2String(double secondsSince1970);
  static std::string dayString(double secondsSince1970);

  // The folder of the day files, Documents/static.
  static std::string staticFolder();
  // Deletes every entry of the folder; false when something could not be removed.
  static bool cleanFiles();

  // The worker queue of uploads and file pruning.
  kit::SerialQueue& queue();

  // Test access to in-memory state.
  std::string currentDayField() const;
  std::vector<std::string> pendingLines() const;
  // Device reports and uploads sent and not yet answered.
  int requestsInFlight() const;

  ~Statistics();

 private:
  Statistics();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
