// qvcapture --camera synthetic|file:PATH|/dev/videoN [--front] [--frames N] --out DIR
//
// Writes DIR/frame-000.png ... (the frames as the sensor layer delivers them: landscape,
// to be turned a quarter clockwise to stand upright) and DIR/still.jpg (with its EXIF
// orientation). Exits non-zero with a message when the backend gives nothing in time.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/Files.h"
#include "platform/foundation/Queue.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/CaptureSession.h"
#include "platform/media/ImageCodec.h"

namespace {

// Bounds the frame wait and the still wait separately, so a silent backend ends the run instead of
// hanging it; together they can take up to 30 seconds.
constexpr auto kTimeout = std::chrono::seconds(15);

// Exit status 2 marks bad arguments; runtime failures exit with 1.
int usage() {
  std::fprintf(stderr,
               "usage: qvcapture --camera synthetic|file:PATH|/dev/videoN [--front] [--frames N] --out DIR\n");
  return 2;
}

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (kit::writeFileAtomic(path, bytes, 0644)) return true;
  std::fprintf(stderr, "qvcapture: cannot write %s\n", path.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::string camera = "synthetic", out;
  int frames = 5;
  bool front = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--camera" && i + 1 < argc) {
      camera = argv[++i];
    } else if (arg == "--frames" && i + 1 < argc) {
      // atoi answers 0 for text that is not a number, so such a count asks for no frames; the
      // check below rejects negatives and counts over 1000.
      frames = std::atoi(argv[++i]);
    } else if (arg == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (arg == "--front") {
      front = true;
    } else {
      return usage();
    }
  }
  if (out.empty() || frames < 0 || frames > 1000) return usage();
  if (!kit::makeDirectories(out)) {
    std::fprintf(stderr, "qvcapture: cannot create %s\n", out.c_str());
    return 1;
  }

  const auto position = front ? kit::CaptureDevicePosition::Front : kit::CaptureDevicePosition::Back;
  kit::CaptureDevices::useBackend(camera, position);
  std::shared_ptr<kit::CaptureDevice> device = kit::CaptureDevices::deviceWithPosition(position);
  if (!device) {
    std::fprintf(stderr, "qvcapture: the %s backend has no %s camera\n", camera.c_str(), front ? "front" : "back");
    return 1;
  }
  std::printf("qvcapture: %s (%s)\n", device->localizedName().c_str(), device->uniqueID().c_str());

  std::mutex mutex;
  std::condition_variable cv;
  std::vector<std::shared_ptr<const kit::CaptureFrame>> captured;
  kit::SerialQueue queue("qvcapture.frames");
  kit::CaptureSession session;
  session.addInput(device);
  // Runs on the serial queue, keeps only the first `frames` frames under the mutex, drops the
  // rest, and wakes the main thread after every frame.
  session.setVideoFrameHandler(&queue, [&](std::shared_ptr<const kit::CaptureFrame> frame) {
    std::lock_guard<std::mutex> lock(mutex);
    if (int(captured.size()) < frames) captured.push_back(std::move(frame));
    cv.notify_all();
  });
  session.startRunning();
  if (!session.isRunning()) {
    std::fprintf(stderr, "qvcapture: the camera did not start\n");
    return 1;
  }
  {
    std::unique_lock<std::mutex> lock(mutex);
    // A timeout is reported but not fatal here: the still is still taken and the frames that
    // arrived are written, and the short count turns into exit status 1 at the end.
    if (!cv.wait_for(lock, kTimeout, [&] { return int(captured.size()) >= frames; })) {
      std::fprintf(stderr, "qvcapture: only %zu of %d frames arrived\n", captured.size(), frames);
    }
  }

  std::vector<uint8_t> still;
  std::string stillError;
  bool stillDone = false;
  // Shares the frames' mutex and condition variable; if it never runs, `still` stays empty and
  // `stillError` stays empty, which is reported as "timed out".
  session.captureStillImageAsynchronously([&](std::vector<uint8_t> jpeg, const std::string& error) {
    std::lock_guard<std::mutex> lock(mutex);
    still = std::move(jpeg);
    stillError = error;
    stillDone = true;
    cv.notify_all();
  });
  {
    std::unique_lock<std::mutex> lock(mutex);
    cv.wait_for(lock, kTimeout, [&] { return stillDone; });
  }
  // Stopping and draining before `captured` is read lets any handler still queued, which holds
  // references to these locals, finish first.
  session.stopRunning();
  queue.drain();

  int status = 0;
  for (size_t i = 0; i < captured.size(); ++i) {
    const kit::CaptureFrame& frame = *captured[i];
    // Each frame is written as delivered, landscape, from BGRX rows `bytesPerRow()` apart.
    kit::Image image = kit::Image::fromBytes(frame.pixels(), frame.width, frame.height, frame.bytesPerRow(),
                                             kit::PixelLayout::BGRX);
    char name[32];
    // Three-digit padding gives frame-000.png up to frame-999.png for the largest allowed count of
    // 1000.
    std::snprintf(name, sizeof name, "frame-%03zu.png", i);
    if (!writeBytes(kit::joinPath(out, name), kit::encodePNG(image))) status = 1;
  }
  std::printf("qvcapture: %zu frames", captured.size());
  if (!captured.empty()) std::printf(" of %d x %d", captured[0]->width, captured[0]->height);
  std::printf("\n");
  // A missing still exits with 1 before still.jpg is written; the frame files already written
  // stay.
  if (still.empty()) {
    std::fprintf(stderr, "qvcapture: no still: %s\n", stillError.empty() ? "timed out" : stillError.c_str());
    return 1;
  }
  int width = 0, height = 0;
  kit::imagePixelSize(still, &width, &height);
  auto orientation = kit::readJPEGOrientation(still);
  // With no orientation found in the JPEG, 1 is printed.
  std::printf("qvcapture: still %d x %d, EXIF orientation %d\n", width, height,
              orientation ? kit::exifFromOrientation(*orientation) : 1);
  if (!writeBytes(kit::joinPath(out, "still.jpg"), still)) status = 1;
  // Write failures and a short frame count both set status 1 without stopping the remaining
  // writes.
  if (int(captured.size()) < frames) status = 1;
  return status;
}
