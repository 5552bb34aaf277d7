/*
 * Pairs a map of values with a list of keys in recency order, each map entry holding its key's
 * list position, so each lookup or update reorders the list in constant time.
 */
#include "app/base/DataCache.h"

kit::Value DataCache::objectForKey(const std::string& key) {
  auto it = entries_.find(key);
  if (it == entries_.end()) return {};
  // splice moves the node in place, so the iterator stored in the map stays valid.
  recency_.splice(recency_.begin(), recency_, it->second.second);
  return it->second.first;
}

void DataCache::setObjectForKey(kit::Value value, const std::string& key) {
  if (value.isNull()) {
    removeObjectForKey(key);
    return;
  }
  auto it = entries_.find(key);
  if (it != entries_.end()) {
    it->second.first = std::move(value);
    recency_.splice(recency_.begin(), recency_, it->second.second);
    return;
  }
  recency_.push_front(key);
  entries_.emplace(key, std::make_pair(std::move(value), recency_.begin()));
  // The capacity is at least 1 and the new key sits at the front, so eviction from the back never
  // drops the key just added.
  while (entries_.size() > capacity_) {
    entries_.erase(recency_.back());
    recency_.pop_back();
  }
}

void DataCache::removeObjectForKey(const std::string& key) {
  auto it = entries_.find(key);
  if (it == entries_.end()) return;
  recency_.erase(it->second.second);
  entries_.erase(it);
}
