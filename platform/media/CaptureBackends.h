// The backends behind CaptureDevice: the synthetic scene, files through OpenCV's
// imgcodecs and videoio, and V4L2 webcams through OpenCV's videoio, plus the conversion
// that makes any upright camera picture look like a phone sensor's frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/CaptureDevice.h"
#include "platform/media/Image.h"

namespace kit {

// A device reading a video file at its own frame rate or a folder of images (sorted by
// name, each held QV_CAMERA_STILL_SECONDS, default 3 s, on the program clock), looped.
std::shared_ptr<CaptureDevice> makeFileCaptureDevice(const std::string& path, CaptureDevicePosition position);
// A V4L2 webcam at `path`.
std::shared_ptr<CaptureDevice> makeWebcamCaptureDevice(const std::string& path, CaptureDevicePosition position);
// The first /dev/videoN that opens as a capture device; "" when there is none.
std::string firstWebcamPath();

// The centre 3:4 (portrait) part of an upright picture of `channels` bytes a pixel (3:
// BGR, 4: BGRA), turned a quarter counter-clockwise into the sensor's landscape layout
// and scaled to outWidth x outHeight BGRA (alpha 255). Empty for an empty picture.
std::vector<uint8_t> sensorFrameFromUpright(const uint8_t* pixels, int width, int height, size_t bytesPerRow,
                                            int channels, int outWidth, int outHeight);
// The same into `out`, whose memory is reused when it is large enough already.
void sensorFrameFromUpright(std::vector<uint8_t>& out, const uint8_t* pixels, int width, int height,
                            size_t bytesPerRow, int channels, int outWidth, int outHeight);
// The same crop and turn at full resolution, as an image tagged Right (EXIF 6) to be
// encoded as the still.
Image sensorStillFromUpright(const uint8_t* pixels, int width, int height, size_t bytesPerRow, int channels);

// The synthetic scene drawn upright at width x height BGRA: gradients, hard edges, a
// face-like figure and text that move with `frameNumber`. `torch` brightens it.
std::vector<uint8_t> drawSyntheticScene(int width, int height, long frameNumber, CaptureDevicePosition position,
                                        bool torch);
// The same into `pixels`, whose memory is reused when it is large enough already.
void drawSyntheticScene(std::vector<uint8_t>& pixels, int width, int height, long frameNumber,
                        CaptureDevicePosition position, bool torch);

}  // namespace kit
