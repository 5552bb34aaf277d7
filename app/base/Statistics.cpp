#include "app/base/Statistics.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <set>
#include <ctime>
#include <filesystem>

#include "app/base/QVDevice.h"
#include "app/base/QVStatisticsReporter.h"
#include "app/base/Recorder.h"
#include "app/base/QVSettingManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Gzip.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Queue.h"
#include "platform/foundation/RunLoop.h"

namespace fs = std::filesystem;

namespace {

constexpr double kSecondsPerDay = 86400;
const char* const kActionStem = "action";
const char* const kCounterStem = "static";

std::string utcText(double secondsSince1970, const char* pattern) {
  time_t t = time_t(secondsSince1970);
  if (double(t) > secondsSince1970) --t;  // floor for dates before 1970
  tm parts{};
  gmtime_r(&t, &parts);
  char buffer[64];
  size_t n = std::strftime(buffer, sizeof buffer, pattern, &parts);
  return std::string(buffer, n);
}

std::string dayFile(const char* stem, const std::string& day) {
  return kit::joinPath(Statistics::staticFolder(), std::string(stem) + "_" + day);
}

// Days in UTC of now minus i days, for i in [from, to).
std::vector<std::string> daysBack(int from, int to) {
  std::vector<std::string> days;
  double now = kit::Clock::date();
  for (int i = from; i < to; ++i) days.push_back(Statistics::dayString(now - i * kSecondsPerDay));
  return days;
}

std::string readWhole(const std::string& path) {
  auto text = kit::readFile(path);
  return text ? std::string(text->begin(), text->end()) : std::string();
}

// Requests sent and not yet answered: their count, and the days whose upload is among
// them (a day on its way is not sent a second time).
struct InFlight {
  std::mutex mutex;
  std::condition_variable idle;
  std::set<std::string> days;
  int requests = 0;
  bool claim(const std::string& day) {
    std::lock_guard lock(mutex);
    return days.insert(day).second;
  }
  void forget(const std::string& day) {
    std::lock_guard lock(mutex);
    days.erase(day);
  }
  void sent() {
    std::lock_guard lock(mutex);
    ++requests;
  }
  void answered(const std::string& day = {}) {
    {
      std::lock_guard lock(mutex);
      if (!day.empty()) days.erase(day);
      --requests;
    }
    idle.notify_all();
  }
  int count() {
    std::lock_guard lock(mutex);
    return requests;
  }
  bool waitIdle(double seconds) {
    std::unique_lock lock(mutex);
    return idle.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return requests == 0; });
  }
};

// Deletes every entry of the folder that is not a day file of the keep window. Holds
// `files` so that it never meets a day file half-written (the temporary file of an
// atomic write would look foreign).
void pruneOldFiles(std::mutex& files) {
  std::lock_guard lock(files);
  std::set<std::string> keep;
  for (auto& day : daysBack(0, Statistics::kKeepDays)) {
    keep.insert(std::string(kActionStem) + "_" + day);
    keep.insert(std::string(kCounterStem) + "_" + day);
  }
  std::error_code ec;
  std::vector<fs::path> doomed;
  for (auto& entry : fs::directory_iterator(Statistics::staticFolder(), ec)) {
    bool wanted = entry.is_regular_file(ec) && keep.count(entry.path().filename().string());
    if (!wanted) doomed.push_back(entry.path());
  }
  for (auto& path : doomed) fs::remove_all(path, ec);
}

// Sends each finished day of the upload window that has files, yesterday first.
void uploadFinishedDays(const std::shared_ptr<InFlight>& inFlight, int skin) {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto& entry : fs::directory_iterator(Statistics::staticFolder(), ec)) names.push_back(entry.path().filename().string());

  for (auto& day : daysBack(1, Statistics::kUploadDays + 1)) {
    bool due = std::any_of(names.begin(), names.end(), [&](const std::string& n) { return n.ends_with(day); });
    // A day already on its way is not sent twice.
    if (!due || !inFlight->claim(day)) continue;
    std::string body = PhoneInfo::current(skin).format() + "\n";
    body += readWhole(dayFile(kCounterStem, day));
    body += readWhole(dayFile(kActionStem, day));
    auto packed = kit::Gzip::compress(body.data(), body.size());
    if (!packed) {
      inFlight->forget(day);
      continue;
    }
    inFlight->sent();
    QVStatisticsReporter::reportTypeWithDataWithGZipWhenFinish(
        QVStatisticsReporter::kStatistics, *packed, true,
        [inFlight, day, actionPath = dayFile(kActionStem, day),
         counterPath = dayFile(kCounterStem, day)](int code) {
          // Only a delivered day (a 2xx reply) is removed; anything else is sent again later.
          if (code == 0) {
            kit::removeFile(actionPath);
            kit::removeFile(counterPath);
          }
          inFlight->answered(day);
        });
  }
}

}  // namespace

struct Statistics::Impl {
  // Guards the in-memory period: lines and counters may arrive from several threads.
  mutable std::mutex mutex;
  std::vector<std::string> actionRecorders;
  std::map<int, std::shared_ptr<StatRecorder>> statRecorders;
  std::array<double, kActionSlotCount> actionBeginTimes{};
  double appBeginTime = 0;
  double appEndTime = 0;
  bool statRecorderLoaded = false;
  std::atomic<int> qvAlbumCount{0};
  std::atomic<int> qvSystemPhotosCount{0};
  std::string currentDay = Statistics::currentDay();
  std::shared_ptr<InFlight> inFlight = std::make_shared<InFlight>();
  // Held while day files are written or the folder is pruned.
  std::shared_ptr<std::mutex> files = std::make_shared<std::mutex>();
  PuzzleActionHelper puzzleHelper;
  kit::SerialQueue queue{"StaticsQueue"};

  std::shared_ptr<StatRecorder> counterLocked(int id) {
    auto& slot = statRecorders[id];
    if (!slot) slot = std::make_shared<StatRecorder>(id, currentDay, 0);
    return slot;
  }

  // Writes the lines and counters in memory into the files of `currentDay`.
  void saveLocked() {
    std::lock_guard lock(*files);
    std::string folder = Statistics::staticFolder();
    kit::makeDirectories(folder);
    if (!actionRecorders.empty()) {
      std::string path = dayFile(kActionStem, currentDay);
      // The user's alone, like everything in the home.
      int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
      if (FILE* f = fd < 0 ? nullptr : ::fdopen(fd, "a")) {
        for (auto& line : actionRecorders) {
          std::fwrite(line.data(), 1, line.size(), f);
          std::fputc('\n', f);
        }
        if (std::fclose(f) != 0) KIT_LOGE("statistics: writing %s failed", path.c_str());
      } else {
        if (fd >= 0) ::close(fd);
        KIT_LOGE("statistics: cannot open %s; %zu lines dropped", path.c_str(), actionRecorders.size());
      }
    }
    std::string counters;
    for (auto& [id, counter] : statRecorders) counters += counter->format() + "\n";
    if (!kit::writeFileAtomic(dayFile(kCounterStem, currentDay), counters))
      KIT_LOGE("statistics: cannot write the counters of %s", currentDay.c_str());
  }

  void daySwitchLocked() {
    std::string today = Statistics::currentDay();
    if (today == currentDay) return;
    saveLocked();
    actionRecorders.clear();
    statRecorders.clear();
    currentDay = today;
    actionBeginTimes.fill(0);
    appBeginTime = appEndTime = kit::Clock::date();
  }

  // Counters of today's file, read once per process at the first period start.
  void readCountersLocked() {
    auto text = kit::readTextFile(dayFile(kCounterStem, Statistics::currentDay()));
    if (!text) return;
    size_t pos = 0;
    for (;;) {
      size_t open = text->find('[', pos);
      if (open == std::string::npos) break;
      size_t close = text->find(']', open + 1);
      if (close == std::string::npos) break;  // an unclosed "[" ends the reading
      pos = close + 1;
      StatRecorder read = StatRecorder::initWithdata(text->substr(open + 1, close - open - 1));
      if (read.itemID == -1 || read.itemID == 0) continue;
      counterLocked(read.itemID)->count = read.count;
    }
  }
};

Statistics::Statistics() : impl_(std::make_unique<Impl>()) {}
Statistics::~Statistics() = default;

namespace {
std::unique_ptr<Statistics>& instanceSlot() {
  static std::unique_ptr<Statistics> slot;
  return slot;
}
}  // namespace

Statistics& Statistics::instance() {
  auto& slot = instanceSlot();
  if (!slot) slot.reset(new Statistics());
  return *slot;
}

void Statistics::resetForTesting() {
  auto& slot = instanceSlot();
  if (slot) {
    slot->impl_->queue.drain();
    // Answers of requests still out would otherwise land in the next test's folders.
    if (!slot->impl_->inFlight->waitIdle(30)) KIT_LOGE("statistics: requests still in flight");
  }
  slot.reset();
}

void Statistics::addActionRecorder(const Recorder& recorder) {
  std::string line = recorder.format();
  std::lock_guard lock(impl_->mutex);
  impl_->daySwitchLocked();
  impl_->actionRecorders.push_back(std::move(line));
}

std::shared_ptr<StatRecorder> Statistics::getStatRecorderByID(int itemID) {
  std::lock_guard lock(impl_->mutex);
  impl_->daySwitchLocked();
  return impl_->counterLocked(itemID);
}

void Statistics::beginAction(int slot) {
  if (slot < 0 || slot >= kActionSlotCount) return;
  std::lock_guard lock(impl_->mutex);
  impl_->actionBeginTimes[size_t(slot)] = kit::Clock::date();
}

int Statistics::getActionDuration(int slot) {
  if (slot < 0 || slot >= kActionSlotCount) return 0;
  std::lock_guard lock(impl_->mutex);
  return int(kit::Clock::date() - impl_->actionBeginTimes[size_t(slot)]);
}

void Statistics::updateAlbumCountAndSysPhotoCount(int albums, int savedPhotos) {
  impl_->qvAlbumCount = albums;
  impl_->qvSystemPhotosCount = savedPhotos;
}

int Statistics::albumCount() const { return impl_->qvAlbumCount; }
int Statistics::systemPhotosCount() const { return impl_->qvSystemPhotosCount; }

void Statistics::onAppBegin() {
  std::string today = currentDay();
  // The skin is a setting, read here on the main thread for the lines built on the queue.
  int skin = QVSettingManager::get(setting::kSkinMode);
  {
    std::lock_guard lock(impl_->mutex);
    impl_->daySwitchLocked();
  }

  // The device line goes out once a day, and at every start until one was delivered.
  if (!(QVSettingManager::get(setting::kHasReportInfo) && QVSettingManager::get(setting::kLastDay) == today)) {
    impl_->queue.async([skin, inFlight = impl_->inFlight] {
      std::string line = PhoneInfo::current(skin).format() + "\n";
      inFlight->sent();
      QVStatisticsReporter::reportTypeWithDataWithGZipWhenFinish(
          QVStatisticsReporter::kStatistics, kit::Data(line.begin(), line.end()), false,
          [inFlight](int code) {
            // The settings store lives on the main thread.
            if (code == 0)
              kit::MainQueue::async(
                  [] { QVSettingManager::set(setting::kHasReportInfo, true); });
            inFlight->answered();
          });
    });
  }

  {
    std::lock_guard lock(impl_->mutex);
    double now = kit::Clock::date();
    impl_->appBeginTime = now;
    // Timers do not count the time spent in the background.
    if (impl_->appEndTime > 0)
      for (auto& t : impl_->actionBeginTimes) t += now - impl_->appEndTime;
    if (!impl_->statRecorderLoaded) {
      impl_->statRecorderLoaded = true;
      impl_->readCountersLocked();
    }
    impl_->counterLocked(kPeriodCounterID)->addCount();
  }

  impl_->queue.async([inFlight = impl_->inFlight, files = impl_->files, skin] {
    pruneOldFiles(*files);
    uploadFinishedDays(inFlight, skin);
  });

  if (QVSettingManager::get(setting::kLastDay) != today) {
    QVSettingManager::set(setting::kLastDay, today);
    kit::NotificationCenter::defaultCenter().post(kNewDayNotification);
  }
}

void Statistics::onAppStop() {
  QVSettingManager::set(setting::kLastDay, currentDay());
  int duration;
  {
    std::lock_guard lock(impl_->mutex);
    impl_->appEndTime = kit::Clock::date();
    duration = int(impl_->appEndTime - impl_->appBeginTime);
  }
  addActionRecorder(CameraUseTimeRecorder(currentTime(), duration));
  std::lock_guard lock(impl_->mutex);
  impl_->saveLocked();
  impl_->actionRecorders.clear();
}

std::string Statistics::getAppVersion() { return QVDevice::appVersionText(); }

std::string Statistics::getLargeAppVersion() {
  return "v" + kit::Bundle::infoString("CFBundleVersion");
}

int Statistics::channelId() {
  kit::Value v = kit::Bundle::infoValue("APPChannelId");
  if (auto text = v.string()) return int(std::strtol(text->c_str(), nullptr, 10));
  return int(v.toInt(0));
}

PuzzleActionHelper& Statistics::puzzleActionHelper() { return instance().impl_->puzzleHelper; }

std::string Statistics::currentDay() { return dayString(kit::Clock::date()); }

std::string Statistics::currentUTCTime() { return time2String(kit::Clock::date()); }

std::string Statistics::time2String(double secondsSince1970) {
  return utcText(secondsSince1970, "%Y-%m-%d %H:%M:%S");
}

std::string Statistics::dayString(double secondsSince1970) {
  return utcText(secondsSince1970, "%Y-%m-%d");
}

std::string Statistics::staticFolder() { return kit::joinPath(kit::Paths::documents(), "static"); }

bool Statistics::cleanFiles() {
  std::error_code ec;
  bool ok = true;
  for (auto& entry : fs::directory_iterator(staticFolder(), ec))
    if (fs::remove_all(entry.path(), ec) == 0 || ec) ok = false;
  return ok;
}

kit::SerialQueue& Statistics::queue() { return impl_->queue; }

std::string Statistics::currentDayField() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->currentDay;
}

int Statistics::requestsInFlight() const { return impl_->inFlight->count(); }

std::vector<std::string> Statistics::pendingLines() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->actionRecorders;
}
