// Base of the collage's small records whose fields the collage queues read while the
// main thread changes them: every field is read and written under the record's lock.
#pragma once

#include <mutex>
#include <utility>

class GuardedRecord {
 protected:
  GuardedRecord() = default;
  GuardedRecord(const GuardedRecord&) = delete;
  GuardedRecord& operator=(const GuardedRecord&) = delete;

  template <class T>
  T read(const T& field) const {
    std::lock_guard lock(mutex_);
    return field;
  }
  template <class T, class V>
  void write(T& field, V&& value) {
    std::lock_guard lock(mutex_);
    field = std::forward<V>(value);
  }

  mutable std::mutex mutex_;
};
