// A small least-recently-used cache of values by key: a lookup makes an entry the most
// recent; adding beyond the capacity drops the least recent.
#pragma once

#include <list>
#include <map>
#include <string>

#include "platform/foundation/Value.h"

class DataCache {
 public:
  explicit DataCache(size_t capacity) : capacity_(capacity == 0 ? 1 : capacity) {}

  // The cached value, or null.
  kit::Value objectForKey(const std::string& key);
  void setObjectForKey(kit::Value value, const std::string& key);
  void removeObjectForKey(const std::string& key);
  size_t count() const { return entries_.size(); }

 private:
  size_t capacity_;
  std::list<std::string> recency_;  // most recent first
  std::map<std::string, std::pair<kit::Value, std::list<std::string>::iterator>> entries_;
};
