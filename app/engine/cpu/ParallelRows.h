// Runs a loop over image rows on OpenCV's worker threads. Each call of the body gets a
// band of whole rows and writes only those rows, so the result is the same whatever the
// number of threads. With one thread (cv::setNumThreads(1)) the bands run in order on the
// calling thread.
#pragma once

#include <algorithm>

#include <opencv2/core/utility.hpp>

namespace cpuimg {

// body(rowBegin, rowEnd) for bands of at least `minRows` rows covering [0, rows).
template <typename Body>
void parallelRows(int rows, Body&& body, int minRows = 8) {
  if (rows <= 0) return;
  const int bands = std::max(1, rows / std::max(1, minRows));
  if (bands == 1) {
    body(0, rows);
    return;
  }
  cv::parallel_for_(
      cv::Range(0, rows), [&](const cv::Range& r) { body(r.start, r.end); }, bands);
}

}  // namespace cpuimg
