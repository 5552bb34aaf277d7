/*
 * Keeps a process-wide table of at most 16 named wall-clock timers behind one mutex. Starting a
 * timer stamps the current millisecond and creates the entry on first use. Pausing adds the time
 * since that stamp to the total and counts one interval, and print and the totals query read the
 * results back.
 */
#include "app/engine/cpu/TimeRecorder.h"

#include <sys/time.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/DebugLog.h"

struct TimeRecorder {
  std::string name;
  long long start = 0;
  int total = 0;
  int count = 0;
};

namespace {

constexpr size_t kMaxRecorders = 16;

struct Table {
  std::mutex mutex;
  std::vector<TimeRecorder> recorders;
  // Reserving the full capacity, with addLocked refusing a 17th entry, means push_back never
  // reallocates, so returned pointers keep pointing at their entries.
  Table() { recorders.reserve(kMaxRecorders); }
};

Table& table() {
  static Table t;
  return t;
}

long long nowMs() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  return static_cast<long long>(tv.tv_sec) * 1000 + tv.tv_usec / 1000;
}

TimeRecorder* findLocked(Table& t, const char* name) {
  for (auto& r : t.recorders)
    if (r.name == name) return &r;
  return nullptr;
}

TimeRecorder* addLocked(Table& t, const char* name) {
  if (t.recorders.size() >= kMaxRecorders) return nullptr;
  // Names are not checked for duplicates here; every lookup takes the first match.
  t.recorders.push_back(TimeRecorder{name});
  return &t.recorders.back();
}

}  // namespace

TimeRecorder* add_time_recorder(const char* name) {
  if (!name) return nullptr;
  auto& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  return addLocked(t, name);
}

TimeRecorder* find_recorder(const char* name) {
  if (!name) return nullptr;
  auto& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  return findLocked(t, name);
}

void start_time_recorder(const char* name) {
  if (!name) return;
  auto& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  TimeRecorder* r = findLocked(t, name);
  if (!r) r = addLocked(t, name);
  if (r) r->start = nowMs();
}

void pause_time_recorder(const char* name) {
  if (!name) return;
  auto& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  if (TimeRecorder* r = findLocked(t, name)) {
    // Pausing an unknown name does nothing; pausing twice adds both intervals measured from the
    // same start.
    r->total += static_cast<int>(nowMs() - r->start);
    ++r->count;
  }
}

void print_recorders() {
  auto& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  for (const auto& r : t.recorders)
    KIT_LOGD("[%s] total : %d ms, count :%d, average :%f", r.name.c_str(), r.total, r.count,
             r.count ? static_cast<double>(r.total) / r.count : 0.0);
}

bool time_recorder_totals(const char* name, int* totalMs, int* count) {
  auto& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  TimeRecorder* r = name ? findLocked(t, name) : nullptr;
  if (!r) return false;
  if (totalMs) *totalMs = r->total;
  if (count) *count = r->count;
  return true;
}
