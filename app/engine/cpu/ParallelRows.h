// Runs a loop over image rows on OpenCV's worker threads. Each call of the body gets a
// band of whole rows and writes only those rows, so the result is the same whatever the
// number of threads. With one thread (cv::setNumThreads(1)) the bands run in order on the
// calling thread.
//
// The looks are background work: every thread other than the main one that runs a band
// (OpenCV's workers, the offline filter queue) lowers its own scheduling priority once,
// so that the main thread, which draws the live preview, wins a core whenever the
// machine is busy, while the looks still use every core the preview leaves idle.
#pragma once

#include <algorithm>

#include <opencv2/core/utility.hpp>

namespace cpuimg {

// Lowers the calling thread's priority the first time it is called on a thread other
// than the main one; nothing on the main thread.
void yieldToMainThread();

// body(rowBegin, rowEnd) for bands of at least `minRows` rows covering [0, rows).
template <typename Body>
void parallelRows(int rows, Body&& body, int minRows = 8) {
  if (rows <= 0) return;
  const int bands = std::max(1, rows / std::max(1, minRows));
  if (bands == 1) {
    yieldToMainThread();
    body(0, rows);
    return;
  }
  cv::parallel_for_(
      cv::Range(0, rows),
      [&](const cv::Range& r) {
        yieldToMainThread();
        body(r.start, r.end);
      },
      bands);
}

}  // namespace cpuimg
