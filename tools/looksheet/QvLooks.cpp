// The look sheet: renders catalogue looks on a photo so that a person can judge them.
//
//   qvlooks --input PHOTO --out DIR [--ids all|0,16,75] [--offline] [--burst GAIN]
//
// Writes DIR/<id>.png for each id and DIR/sheet.png, a labelled contact sheet with the
// original first. The live path turns the photo's centre 3:4 crop into the camera's
// 852 x 640 landscape frame and runs the look as the preview does; --offline runs each
// id's offline operation on the whole photo at its full size. Exits 1, naming the ids,
// when a look fails (cannot be made, draws nothing, or leaves a GL error).
//
// --burst GAIN (with --offline) hands the multi-frame looks (night, HDR, merge) seven
// frames made from the photo as a hand-held camera would take them: each shifted by a
// few pixels, its light scaled by GAIN (0.3 for a dim scene) and with sensor noise. The
// original tile then shows the middle frame.
#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "app/engine/gpu/GlintFilter.h"
#include "app/engine/gpu/GlintOpenGLESContext.h"
#include "app/engine/looks/FilterFactory.h"
#include "app/engine/looks/LookRender.h"
#include "app/engine/offline/CPUImageFilter.h"
#include "platform/foundation/Files.h"
#include "platform/media/ImageCodec.h"

namespace {

constexpr int kPreviewWidth = 640, kPreviewHeight = 852;
// The offline looks work on a photo as the camera takes it; a larger picture is read
// shrunk to about this short side (a file may declare far more than it is worth).
constexpr int kOfflineSide = 2448;
constexpr int kTileWidth = 240, kColumns = 6, kLabelHeight = 34;

struct Options {
  std::string input, out, ids = "all";
  bool offline = false;
  double burstGain = 0;  // 0: no burst
};

int usage() {
  std::fprintf(stderr, "usage: qvlooks --input PHOTO --out DIR [--ids all|0,16,75] [--offline] [--burst GAIN]\n");
  return 2;
}

bool parseIds(const std::string& text, std::vector<int>* ids) {
  if (text == "all") {
    for (int id = 0; id <= FilterFactory::kMaxFilterId; ++id) ids->push_back(id);
    return true;
  }
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    char* end = nullptr;
    const long id = std::strtol(item.c_str(), &end, 10);
    if (item.empty() || *end != '\0' || id < -1000 || id > 1000) return false;
    ids->push_back(int(id));
  }
  return !ids->empty();
}

// "<id> <class> [texture]": the offline operation's class on the offline path when the id
// has one of its own, otherwise the GPU look's class and texture.
std::string label(int id, bool offline) {
  const CPUCatalogueEntry cpu = FilterFactory::cpuEntry(id);
  if (offline && std::strcmp(cpu.className, "GPUFilterWrapper") != 0) {
    return std::to_string(id) + " " + cpu.className;
  }
  const GPUCatalogueEntry gpu = FilterFactory::gpuEntry(id);
  const std::vector<int> pending = FilterFactory::pendingGPUIds();
  std::string text = std::to_string(id) + " " + gpu.className;
  if (gpu.texture) text += std::string(" ") + gpu.texture;
  // A class still to come shows its placeholder look.
  if (std::count(pending.begin(), pending.end(), id)) text += " (pending: sepia)";
  return text;
}

// An opaque BGR tile of the image, kTileWidth wide, with its label below.
cv::Mat tile(const kit::Image& image, const std::string& caption) {
  const kit::Image u = image.upright();
  const int th = std::max(1, u.pixelHeight() * kTileWidth / std::max(1, u.pixelWidth()));
  cv::Mat rgba(u.pixelHeight(), u.pixelWidth(), CV_8UC4, const_cast<uint8_t*>(u.rgba()));
  cv::Mat small, bgr;
  cv::resize(rgba, small, cv::Size(kTileWidth, th), 0, 0, cv::INTER_AREA);
  cv::cvtColor(small, bgr, cv::COLOR_RGBA2BGR);
  cv::Mat out(th + kLabelHeight, kTileWidth, CV_8UC3, cv::Scalar(32, 32, 32));
  bgr.copyTo(out(cv::Rect(0, 0, kTileWidth, th)));
  // Two lines when the caption is long.
  std::string first = caption, second;
  if (caption.size() > 30) {
    size_t cut = caption.rfind(' ', 30);
    if (cut == std::string::npos) cut = 30;
    first = caption.substr(0, cut);
    second = caption.substr(cut + 1);
  }
  cv::putText(out, first, cv::Point(6, th + 14), cv::FONT_HERSHEY_SIMPLEX, 0.4, cv::Scalar(235, 235, 235), 1,
              cv::LINE_AA);
  if (!second.empty())
    cv::putText(out, second, cv::Point(6, th + 29), cv::FONT_HERSHEY_SIMPLEX, 0.4, cv::Scalar(190, 190, 190), 1,
                cv::LINE_AA);
  return out;
}

bool writePNG(const std::string& path, const kit::Image& image) {
  // Working files for a person to look at: fast compression (larger files, the same pixels).
  std::vector<uint8_t> png = kit::encodePNG(image.upright(), nullptr, kit::PNGCompression::Fast);
  return !png.empty() && kit::writeFileAtomic(path, png, 0644);
}

// Seven frames of the photo (upright) as a burst: shifted, dimmed by gain, with noise
// that grows as the light falls, as a sensor's does.
std::vector<kit::Image> burstOf(const kit::Image& photo, double gain) {
  const kit::Image upright = photo.upright();
  cv::Mat rgba(upright.pixelHeight(), upright.pixelWidth(), CV_8UC4);
  upright.copyBytes(kit::PixelLayout::RGBA, rgba.data, rgba.step);
  const cv::Point shifts[7] = {{-7, 3}, {4, -5}, {2, 6}, {0, 0}, {-3, -4}, {9, 2}, {-5, 8}};
  const double sigma = 4.0 + 10.0 / std::max(gain, 0.1);
  cv::RNG rng(24);
  std::vector<kit::Image> frames;
  for (const cv::Point s : shifts) {
    cv::Mat shifted;
    const cv::Mat move = (cv::Mat_<double>(2, 3) << 1, 0, -s.x, 0, 1, -s.y);
    cv::warpAffine(rgba, shifted, move, rgba.size(), cv::INTER_NEAREST, cv::BORDER_REPLICATE);
    cv::Mat noise(rgba.size(), CV_32FC4), f;
    rng.fill(noise, cv::RNG::NORMAL, 0, sigma);
    shifted.convertTo(f, CV_32FC4, gain);
    f += noise;
    f.convertTo(shifted, CV_8UC4);
    shifted.reshape(1, int(shifted.total())).col(3).setTo(255);
    frames.push_back(kit::Image::fromBytes(shifted.data, shifted.cols, shifted.rows, shifted.step,
                                           kit::PixelLayout::RGBA));
  }
  return frames;
}

kit::Image fromBGR(const cv::Mat& bgr) {
  cv::Mat rgba;
  cv::cvtColor(bgr, rgba, cv::COLOR_BGR2RGBA);
  return kit::Image::fromBytes(rgba.data, rgba.cols, rgba.rows, rgba.step, kit::PixelLayout::RGBA);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--input" && hasValue) options.input = argv[++i];
    else if (arg == "--out" && hasValue) options.out = argv[++i];
    else if (arg == "--ids" && hasValue) options.ids = argv[++i];
    else if (arg == "--offline") options.offline = true;
    else if (arg == "--burst" && hasValue) options.burstGain = std::atof(argv[++i]);
    else return usage();
  }
  std::vector<int> ids;
  if (options.input.empty() || options.out.empty() || !parseIds(options.ids, &ids)) return usage();

  // Read only as large as the sheet needs, either way the photo is turned.
  std::string error = "missing, unreadable or too large";
  const int side = options.offline ? kOfflineSide : std::max(kPreviewWidth, kPreviewHeight);
  kit::Image photo;
  if (auto bytes = kit::readFile(options.input, kit::kMaxImageFileBytes))
    photo = kit::decodeImageReduced(*bytes, side, side, &error);
  if (photo.isEmpty()) {
    std::fprintf(stderr, "qvlooks: cannot read %s: %s\n", options.input.c_str(), error.c_str());
    return 1;
  }
  if (!kit::makeDirectories(options.out)) {
    std::fprintf(stderr, "qvlooks: cannot make %s\n", options.out.c_str());
    return 1;
  }

  // The live path's frame (the offline path works on the photo itself).
  const kit::Image preview =
      options.offline ? kit::Image() : look_render::portraitCrop(photo, kPreviewWidth, kPreviewHeight);
  const kit::Image frame = options.offline ? kit::Image() : look_render::sensorFrameFromUpright(preview);
  const std::vector<kit::Image> burst =
      options.offline && options.burstGain > 0 ? burstOf(photo, options.burstGain) : std::vector<kit::Image>{};
  const kit::Image original = !burst.empty() ? burst[3] : options.offline ? photo.upright() : preview;
  std::vector<cv::Mat> tiles = {tile(original, options.offline ? "original (offline)" : "original (live)")};
  std::vector<int> failed;

  for (int id : ids) {
    std::fprintf(stderr, "qvlooks: %s\n", label(id, options.offline).c_str());
    kit::Image result;
    // Offline operations other than the GPU wrapper run on the CPU alone: they need no
    // GL context, and making one would be most of a small look's run.
    const bool usesGL =
        !options.offline || std::strcmp(FilterFactory::cpuEntry(id).className, "GPUFilterWrapper") == 0;
    if (usesGL) {
      auto gl = GlintOpenGLESContext::useImageProcessingContext();
      while (glGetError() != GL_NO_ERROR) {
      }
    }
    if (options.offline) {
      std::shared_ptr<CPUImageFilter> operation = FilterFactory::createCPUFilter(id);
      if (operation && !burst.empty() && FilterFactory::isRudareNight(id)) {
        operation->setImages(burst);
        result = operation->main();
      } else if (operation) {
        result = operation->processImageInstantly(burst.empty() ? photo : burst[3]);
      }
    } else {
      result = look_render::renderSensorFrame(FilterFactory::createGPUFilter(id), frame);
    }
    GLenum glError = GL_NO_ERROR;
    if (usesGL) {
      auto gl = GlintOpenGLESContext::useImageProcessingContext();
      glError = glGetError();
    }
    const std::string path = kit::joinPath(options.out, std::to_string(id) + ".png");
    if (result.isEmpty() || glError != GL_NO_ERROR || !writePNG(path, result)) {
      std::fprintf(stderr, "qvlooks: look %d failed (%s)\n", id,
                   result.isEmpty() ? "no image" : glError != GL_NO_ERROR ? "GL error" : "cannot write");
      failed.push_back(id);
      continue;
    }
    tiles.push_back(tile(result, label(id, options.offline)));
  }

  // Contact sheet: rows of kColumns tiles, each row as tall as its tallest tile.
  int sheetHeight = 0;
  std::vector<int> rowHeights;
  for (size_t i = 0; i < tiles.size(); i += kColumns) {
    int h = 0;
    for (size_t k = i; k < std::min(tiles.size(), i + kColumns); ++k) h = std::max(h, tiles[k].rows);
    rowHeights.push_back(h);
    sheetHeight += h;
  }
  cv::Mat sheet(sheetHeight, kTileWidth * int(std::min<size_t>(kColumns, tiles.size())), CV_8UC3,
                cv::Scalar(20, 20, 20));
  int y = 0;
  for (size_t i = 0; i < tiles.size(); ++i) {
    const int column = int(i % kColumns);
    if (i > 0 && column == 0) y += rowHeights[i / kColumns - 1];
    tiles[i].copyTo(sheet(cv::Rect(column * kTileWidth, y, kTileWidth, tiles[i].rows)));
  }
  if (!writePNG(kit::joinPath(options.out, "sheet.png"), fromBGR(sheet))) {
    std::fprintf(stderr, "qvlooks: cannot write the contact sheet\n");
    return 1;
  }
  if (!failed.empty()) {
    std::string list;
    for (int id : failed) list += (list.empty() ? "" : ", ") + std::to_string(id);
    std::fprintf(stderr, "qvlooks: failed looks: %s\n", list.c_str());
    return 1;
  }
  return 0;
}
