/*
 * Runs the automatic beautify on the first input image: turns it upright, feeds it to a face
 * handle with the fixed amounts, and turns the result back to the input's stored layout.
 */
#include "app/engine/face/FaceBeautify.h"

#include "app/base/UIImageUtils.h"
#include "app/engine/face/QVFaceHandle.h"

kit::Image FaceBeautify::main() {
  if (_images.empty() || _images.front().isEmpty()) return {};
  kit::Image input = _images.front();
  // Zero means the input was already upright and the result is returned as it comes out.
  int restore = 0;
  if (input.orientation() != kit::ImageOrientation::Up) {
    restore = UIImageUtils::getImageRestoreOrientation(input);
    input = input.upright();
  }
  QVFaceHandle handle(input, cv::Rect(0, 0, input.pixelWidth(), input.pixelHeight()));
  if (setup_) setup_(handle);
  if (beautifyAll_) handle.detectHumanFace();
  // An amount of -1 switches eye enlarging and slimming off, so type 0 only smooths, whitens,
  // tints and brightens.
  handle.processImage(kFlash, kSkinTone, kSmooth, beautifyAll_ ? kEye : -1.0, beautifyAll_ ? kSlim : -1.0,
                      kSkinColor, false);
  const kit::Image handled = handle.handledImage();
  // An empty rendering gives an empty result rather than the unprocessed input.
  if (handled.isEmpty()) return {};
  // Back into the input's stored layout, tagged up.
  kit::Image result = UIImageFromIplImage(IplImageFromUIImage(handled), kit::orientationFromCode(restore));
  // The pixels are rebuilt tagged with the restore orientation, then turned upright again, so the
  // output is always shown the right way up.
  return restore ? result.upright() : result;
}
