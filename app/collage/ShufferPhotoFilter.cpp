/*
 * Each chooser's RandomProcess builds a whole answer for the delegate's cell count from
 * defaultArray_ and hands it to publish, which swaps it in under the mutex. The readers copy or
 * index the answer under the same lock. Every draw takes a number from the shared random source
 * and reduces it modulo the size of what it picks from.
 */
#include "app/collage/ShufferPhotoFilter.h"

#include <algorithm>

ShufferPhotoFilter::ShufferPhotoFilter() : random_(PuzzleRandom::system()) {}

void ShufferPhotoFilter::publish(std::vector<int> ids) {
  std::lock_guard lock(mutex_);
  filterArray_ = std::move(ids);
}

std::vector<int> ShufferPhotoFilter::FilterArray() const {
  std::lock_guard lock(mutex_);
  return filterArray_;
}

int ShufferPhotoFilter::getRandomPhotoFilterByIndex(int index) const {
  std::lock_guard lock(mutex_);
  if (index < 0 || size_t(index) >= filterArray_.size()) return 0;
  return filterArray_[size_t(index)];
}

void ShufferPhotoFilter::exChangeFilterAndSecond(int first, int second) {
  std::lock_guard lock(mutex_);
  const int count = int(filterArray_.size());
  if (first < 0 || second < 0 || first >= count || second >= count) return;
  std::swap(filterArray_[size_t(first)], filterArray_[size_t(second)]);
}

void ShufferPhotoFilter::reSortFromEndToBegin() {
  std::lock_guard lock(mutex_);
  std::reverse(filterArray_.begin(), filterArray_.end());
}

namespace {

// Removing the picked id keeps it from being chosen twice from the same pool.
int takeAt(std::vector<int>& pool, size_t j) {
  int id = pool[j];
  pool.erase(pool.begin() + long(j));
  return id;
}

}  // namespace

void ShufferPhotoFilter::RandomProcess() {
  std::vector<int> pool = defaultArray_, chosen;
  for (int i = 0; i < 3; ++i)
    if (!pool.empty()) chosen.push_back(takeAt(pool, draw() % pool.size()));
  std::vector<int> ids;
  const int n = cellCount();
  for (int i = 0; i < n; ++i) {
    // Lists of fewer than three ids (never built in) repeat what they have.
    if (chosen.empty())
      ids.push_back(0);
    else
      ids.push_back(chosen[draw() % (chosen.size() == 3 ? 3 : chosen.size())]);
  }
  publish(std::move(ids));
}

void ShufferPhotoFilter_singel::RandomProcess() {
  const int n = cellCount();
  std::vector<int> ids;
  if (!defaultArray_.empty()) {
    std::vector<int> pool = defaultArray_, chosen;
    for (int i = 0; i < n; ++i) {
      // A list shorter than the cell count (never built in) starts over, repeating ids.
      if (pool.empty()) pool = defaultArray_;
      chosen.push_back(takeAt(pool, draw() % pool.size()));
    }
    // Draws from chosen without putting back, so each drawn id lands in exactly one cell, in
    // random order.
    for (int i = 0; i < n; ++i) ids.push_back(takeAt(chosen, draw() % chosen.size()));
  } else {
    // Without a list every cell gets 0, no filter; a negative count gives an empty answer.
    ids.assign(size_t(std::max(n, 0)), 0);
  }
  publish(std::move(ids));
}

void ShufferPhotoFilter_One::RandomProcess() {
  const int n = cellCount();
  const int c = int(defaultArray_.size());
  std::vector<int> ids;
  if (c > 0) {
    if (filterSteps_ >= c) filterSteps_ = 0;  // the list may have been replaced
    ids.assign(size_t(std::max(n, 0)), defaultArray_[size_t(filterSteps_)]);
    // With three ids, successive draws use entries 0, 1, 2, 0, and all cells of one draw share
    // that id.
    filterSteps_ = (filterSteps_ + 1) % c;
  }
  // With an empty list the answer is empty, so every index reads 0.
  publish(std::move(ids));
}

// Cells beyond the list read 0 through getRandomPhotoFilterByIndex.
void ShufferPhotoFilter_Copy::RandomProcess() { publish(defaultArray_); }
