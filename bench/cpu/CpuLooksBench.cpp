// Times the CPU looks on stills of 0.5, 2 and 8 megapixels (640 x 852, 1224 x 1632,
// 2448 x 3264), each next to a peer doing comparable work on the same picture in the
// same run, and prints one table: the median wall time of ours and of the peer per row,
// ours / peer, the row's target and whether it was met. The target is to take no longer
// than the peer (wall time), and for the ink wash at 8 megapixels also under 2 s.
//
//   oil paint (id 6)            : intensity mode, radius 3, 255 levels  vs cv::xphoto::oilPainting(4, 1)
//   round blur (id 90)          : half size + masked round blur         vs cv::GaussianBlur 21 x 21
//   soft blur (id 91)           : recursive blur sigma 20 + grain       vs cv::GaussianBlur sigma 20
//   soft blur (91) operation    : the whole offline operation, image in vs cv::GaussianBlur sigma 20
//                                 and image out (sharp mix and conversions included)
//   tilt-shift attach           : copy + recursive blur sigma 10        vs cv::GaussianBlur sigma 10
//   tilt-shift drag             : one round blend of sharp and blurred  vs cv::addWeighted
//   oil paint pro (ids 8, 80)   : the stroke painter                    vs G'MIC fx_painting 3,1.5,2
//   ink wash (ids 104, 105)     : the ink painter                       vs G'MIC fx_ink_wash (arguments
//                                 0.5,0.5,1,1 and seven zeros: the library's command has no defaults)
//
// The G'MIC rows need the G'MIC library at build time; without it they print "n/a".
// OpenCV and our looks share OpenCV's worker threads: their number is printed first
// (OpenCV follows the CPU affinity, so `taskset -c 0,1` gives the two-core figures).
//
// --peak-memory runs each painterly look once at 8 megapixels in a child process and
// prints the child's peak resident memory instead of the timings.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/xphoto/oilpainting.hpp>

#include "app/engine/cpu/AxialTransferProcessor.h"
#include "app/engine/cpu/ImageRecord.h"
#include "app/engine/cpu/InkFilter.h"
#include "app/engine/cpu/NewOilPaintWithTwoBrush.h"
#include "app/engine/cpu/OilPaintCore.h"
#include "app/engine/cpu/PainterRandom.h"
#include "app/engine/cpu/RecursiveBlur.h"
#include "app/engine/cpu/SoftBlurs.h"
#include "app/engine/offline/CPUGauss.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/Image.h"

#ifdef QV_HAVE_GMIC
#include <gmic.h>
#endif

namespace {

// A deterministic photo-like picture: gradients, shapes and a little noise, RGBA.
const cv::Mat& picture(int w, int h) {
  static std::map<std::pair<int, int>, cv::Mat> cache;
  auto key = std::make_pair(w, h);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  cv::Mat m(h, w, CV_8UC4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      m.at<cv::Vec4b>(y, x) = cv::Vec4b(static_cast<uint8_t>(40 + 160 * x / w), static_cast<uint8_t>(70 + 130 * y / h),
                                        static_cast<uint8_t>(128 + 100 * std::sin(x * 0.01 + y * 0.013)), 255);
  cv::RNG rng(7);
  for (int i = 0; i < 40; ++i)
    cv::circle(m, cv::Point(rng.uniform(0, w), rng.uniform(0, h)), rng.uniform(w / 40, w / 8),
               cv::Scalar(rng.uniform(0, 255), rng.uniform(0, 255), rng.uniform(0, 255), 255), cv::FILLED, cv::LINE_AA);
  cv::Mat noise(h, w, CV_8UC4);
  rng.fill(noise, cv::RNG::NORMAL, 0, 6);
  m += noise;
  return cache.emplace(key, m).first->second;
}

cv::Mat bgrOf(const cv::Mat& rgba) {
  cv::Mat bgr;
  cv::cvtColor(rgba, bgr, cv::COLOR_RGBA2BGR);
  return bgr;
}

std::vector<uint8_t> roundTip(int R) {
  const int side = 2 * R + 1;
  std::vector<uint8_t> tip(static_cast<size_t>(side) * side * 4);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      double r = std::hypot(x - R, y - R) / R;
      std::fill_n(&tip[(static_cast<size_t>(y) * side + x) * 4], 4,
                  static_cast<uint8_t>(std::clamp(255 * (1 - r), 0.0, 255.0)));
    }
  return tip;
}

// ---- ours ----

void oilPaint(const cv::Mat& src, cv::Mat& dst) { oil_paint_new(src.data, dst.data, 3, 255, src.cols, src.rows); }

void roundBlurLook(const cv::Mat& src) {
  std::unique_ptr<uint8_t[]> half(scaleSrcImg(src.data, src.cols, src.rows, 2));
  std::unique_ptr<uint8_t[]> out(roundBlur(half.get(), src.cols / 2, src.rows / 2, 4));
  benchmark::DoNotOptimize(out.get());
}

void softBlurLook(const cv::Mat& src) {
  ImagePtr record = makeImage(src.cols, src.rows, 4);
  cv::Mat view = matOf(*record);
  src.copyTo(view);
  recursive_blur_8bit(record->data, record->width, record->height, 4, 20);
  addGrain(record.get());
  benchmark::DoNotOptimize(record->data);
}

void softBlurOperation(const cv::Mat& src) {
  static std::map<const void*, kit::Image> images;
  kit::Image& image = images[src.data];
  if (image.isEmpty()) image = kit::Image::fromBytes(src.data, src.cols, src.rows, src.step, kit::PixelLayout::RGBA);
  auto operation = std::make_shared<CPUGauss>(0);
  kit::Image out = operation->processImageInstantly(image);
  benchmark::DoNotOptimize(out.rgba());
}

void oilPaintPro(const cv::Mat& src, int flag) {
  PainterRandom::shared().seed(1);
  NewOilPaintWithTwoBrush painter;
  painter.initilize(src.data, src.cols, src.rows, 4, flag);
  std::vector<uint8_t> tip = roundTip(painter.brushRadius());
  for (int i = 0; i < 4; ++i) painter.addBrush(tip.data());
  painter.paint();
  benchmark::DoNotOptimize(painter.getResult());
}

void inkWash(const cv::Mat& src, int colour) {
  const int w = src.cols, h = src.rows;
  PainterRandom::shared().seed(1);
  InkFilter painter;
  painter.initilize(src.data, w, h, 4, colour);
  std::vector<uint8_t> curve(256 * 4);
  for (int i = 0; i < 256; ++i) std::fill_n(&curve[i * 4], 4, static_cast<uint8_t>(i));
  painter.addTexture(curve.data(), 256, 1);
  std::vector<uint8_t> tip = roundTip(painter.brushRadius());
  painter.addBrush(tip.data());
  const int S = painter.sealSize();
  std::vector<uint8_t> seal(static_cast<size_t>(S) * S * 4, 255), paper(static_cast<size_t>(w) * h * 4, 245);
  painter.addSeal(seal.data(), S, S);
  painter.addPaper(paper.data(), w, h);
  painter.paint();
  benchmark::DoNotOptimize(painter.getResult());
}

#ifdef QV_HAVE_GMIC
// Runs a G'MIC command on the picture as three float planes.
void gmicRun(const cv::Mat& src, const char* command) {
  gmic_list<float> images;
  gmic_list<char> names;
  images.assign(1);
  gmic_image<float>& img = images(0);
  img.assign(src.cols, src.rows, 1, 3);
  for (int y = 0; y < src.rows; ++y) {
    const uint8_t* p = src.ptr<uint8_t>(y);
    for (int x = 0; x < src.cols; ++x, p += 4)
      for (int c = 0; c < 3; ++c) img(x, y, 0, c) = p[c];
  }
  try {
    gmic(command, images, names);
  } catch (gmic_exception& e) {
    std::fprintf(stderr, "G'MIC: %s\n", e.what());
    std::abort();
  }
  benchmark::DoNotOptimize(images(0)._data);
}
#endif

// ---- the table ----

struct Size2 {
  int w, h;
};
constexpr Size2 kSizes[] = {{640, 852}, {1224, 1632}, {2448, 3264}};
constexpr Size2 kLargest = kSizes[2];

struct Row {
  std::string look;  // ours, with ids
  std::string peer;  // what it is compared with
  int iterations;    // per repetition at the large sizes (the small size uses more)
  std::function<void(const cv::Mat&)> ours;
  std::function<void(const cv::Mat&)> other;  // empty: no peer here
  double largestMs = 0;  // a wall-time target at 8 megapixels besides the peer's time (0: none)
};

std::string sizeName(Size2 s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }

std::vector<Row> rows() {
  std::vector<Row> r;
  r.push_back({"oil paint (6)", "cv::xphoto::oilPainting(4, 1)", 2,
               [](const cv::Mat& src) {
                 cv::Mat dst(src.size(), CV_8UC4);
                 oilPaint(src, dst);
               },
               [](const cv::Mat& src) {
                 static std::map<const void*, cv::Mat> bgr;
                 cv::Mat& b = bgr[src.data];
                 if (b.empty()) b = bgrOf(src);
                 cv::Mat dst;
                 cv::xphoto::oilPainting(b, dst, 4, 1);
               }});
  r.push_back({"round blur (90)", "cv::GaussianBlur 21x21", 3, roundBlurLook, [](const cv::Mat& src) {
                 cv::Mat dst;
                 cv::GaussianBlur(src, dst, cv::Size(21, 21), 0, 0, cv::BORDER_REPLICATE);
               }});
  r.push_back({"soft blur (91)", "cv::GaussianBlur sigma 20", 3, softBlurLook, [](const cv::Mat& src) {
                 cv::Mat dst;
                 cv::GaussianBlur(src, dst, cv::Size(), 20, 20, cv::BORDER_REPLICATE);
               }});
  r.push_back({"soft blur (91) op", "cv::GaussianBlur sigma 20", 3, softBlurOperation, nullptr});
  r.push_back({"tilt-shift attach", "cv::GaussianBlur sigma 10", 3,
               [](const cv::Mat& src) {
                 AxialTransferProcessor proc;
                 proc.attach(src.data, src.cols, src.rows);
               },
               [](const cv::Mat& src) {
                 cv::Mat dst;
                 cv::GaussianBlur(src, dst, cv::Size(), 10, 10, cv::BORDER_REPLICATE);
               }});
  r.push_back({"tilt-shift drag", "cv::addWeighted", 5,
               [](const cv::Mat& src) {
                 static std::map<const void*, std::unique_ptr<AxialTransferProcessor>> attached;
                 auto& proc = attached[src.data];
                 if (!proc) {
                   proc = std::make_unique<AxialTransferProcessor>();
                   proc->attach(src.data, src.cols, src.rows);
                 }
                 std::vector<uint8_t> out(src.total() * 4);
                 proc->blurRound(src.data, out.data(), src.cols, src.rows, src.cols / 2.0f, src.rows / 2.0f,
                                 src.cols / 6, src.cols / 3);
               },
               [](const cv::Mat& src) {
                 cv::Mat dst;
                 cv::addWeighted(src, 0.5, src, 0.5, 0, dst);
               }});
#ifdef QV_HAVE_GMIC
  auto painting = [](const cv::Mat& src) { gmicRun(src, "fx_painting 3,1.5,2"); };
  auto inkWashPeer = [](const cv::Mat& src) { gmicRun(src, "fx_ink_wash 0.5,0.5,1,1,0,0,0,0,0,0,0"); };
#else
  std::function<void(const cv::Mat&)> painting, inkWashPeer;
#endif
  r.push_back({"oil paint pro (8)", "G'MIC fx_painting 3,1.5,2", 1, [](const cv::Mat& s) { oilPaintPro(s, 0); }, painting});
  r.push_back({"oil paint pro (80)", "G'MIC fx_painting 3,1.5,2", 1, [](const cv::Mat& s) { oilPaintPro(s, 1); }, painting});
  r.push_back({"ink wash (104)", "G'MIC fx_ink_wash", 1, [](const cv::Mat& s) { inkWash(s, 0); }, inkWashPeer, 2000});
  r.push_back({"ink wash (105)", "G'MIC fx_ink_wash", 1, [](const cv::Mat& s) { inkWash(s, 1); }, inkWashPeer, 2000});
  return r;
}

// The first row with the same peer: the one whose peer runs.
size_t peerRow(const std::vector<Row>& table, size_t row) {
  for (size_t i = 0; i < row; ++i)
    if (table[i].peer == table[row].peer) return i;
  return row;
}

// Benchmark names: "<row index>:<ours|peer>:<size>".
std::string runName(size_t row, bool ours, Size2 size) {
  return std::to_string(row) + (ours ? ":ours:" : ":peer:") + sizeName(size);
}

// Keeps every repetition's wall time per benchmark and prints the medians as a table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(std::vector<Row> table) : ConsoleReporter(OO_Tabular), table_(std::move(table)) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs)
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        times_[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
        cpu_[run.run_name.function_name].push_back(run.GetAdjustedCPUTime());
      }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nmedians, %d worker threads; wall time, and CPU time of all threads of the process\n",
                cv::getNumThreads());
    std::printf("%-20s %-11s %9s %9s %6s %9s %9s %6s  %-22s %-4s  %s\n", "look", "size", "ours ms", "peer ms",
                "ratio", "ours cpu", "peer cpu", "ratio", "target", "met", "peer");
    for (size_t i = 0; i < table_.size(); ++i)
      for (Size2 size : kSizes) {
        const std::string o = runName(i, true, size), p = runName(peerRow(table_, i), false, size);
        const double ours = median(times_, o), peer = median(times_, p);
        const double oursCpu = median(cpu_, o), peerCpu = median(cpu_, p);
        if (ours < 0) continue;
        char text[4][16] = {"n/a", "n/a", "n/a", "n/a"};
        if (peer > 0) {
          std::snprintf(text[0], sizeof text[0], "%.1f", peer);
          std::snprintf(text[1], sizeof text[1], "%.2f", ours / peer);
          std::snprintf(text[2], sizeof text[2], "%.1f", peerCpu);
          std::snprintf(text[3], sizeof text[3], "%.2f", oursCpu / peerCpu);
        }
        // No longer than the peer; at 8 megapixels also under the row's own time, if any.
        const bool largest = size.w == kLargest.w && table_[i].largestMs > 0;
        std::string target = "ratio <= 1";
        bool met = peer > 0 && ours <= peer;
        if (largest) {
          target += " and < " + std::to_string(static_cast<int>(table_[i].largestMs)) + " ms";
          met = (peer <= 0 || ours <= peer) && ours < table_[i].largestMs;
        }
        const char* verdict = peer <= 0 && !largest ? "n/a" : met ? "yes" : "no";
        std::printf("%-20s %-11s %9.1f %9s %6s %9.1f %9s %6s  %-22s %-4s  %s\n", table_[i].look.c_str(),
                    sizeName(size).c_str(), ours, text[0], text[1], oursCpu, text[2], text[3], target.c_str(),
                    verdict, table_[i].peer.c_str());
      }
  }

 private:
  using Times = std::map<std::string, std::vector<double>>;
  static double median(const Times& times, const std::string& name) {
    auto it = times.find(name);
    if (it == times.end() || it->second.empty()) return -1;
    std::vector<double> v = it->second;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }

  std::vector<Row> table_;
  Times times_, cpu_;
};

void registerAll(const std::vector<Row>& table) {
  for (size_t i = 0; i < table.size(); ++i)
    for (Size2 size : kSizes)
      for (bool ours : {true, false}) {
        const auto& body = ours ? table[i].ours : table[i].other;
        // A peer shared by two rows runs once.
        if (!body || (!ours && peerRow(table, i) != i)) continue;
        const bool large = size.w > 1000;
        // One repetition of the slow painters at 2 and 8 megapixels; medians of three otherwise.
        const int repetitions = large && table[i].iterations == 1 ? 1 : 3;
        const int iterations = large ? table[i].iterations : std::max(2, table[i].iterations * 2);
        benchmark::RegisterBenchmark(runName(i, ours, size).c_str(),
                                     [body, size](benchmark::State& state) {
                                       const cv::Mat& src = picture(size.w, size.h);
                                       for (auto _ : state) body(src);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MeasureProcessCPUTime()
            ->Iterations(iterations)
            ->Repetitions(repetitions)
            ->ReportAggregatesOnly(false);
      }
}

// Peak resident memory of one run of `body` at 8 megapixels, measured in a child process
// so that every look starts from the same, small heap.
long peakMemoryKB(const std::function<void(const cv::Mat&)>& body) {
  const pid_t child = fork();
  if (child == 0) {
    body(picture(kLargest.w, kLargest.h));
    _exit(0);
  }
  int status = 0;
  struct rusage usage;
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status)) return -1;
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  // As in the program: this is the main thread, and the looks' worker threads run below it.
  kit::RunLoop::main().adoptCurrentThread();
  std::vector<Row> table = rows();
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--peak-memory") == 0) {
      const long base = peakMemoryKB([](const cv::Mat&) {});
      std::printf("peak resident memory at %s (the picture alone: %ld MB)\n", sizeName(kLargest).c_str(),
                  base / 1024);
      for (const Row& row : table) {
        if (row.iterations != 1) continue;  // the painters
        std::printf("%-20s %6ld MB\n", row.look.c_str(), peakMemoryKB(row.ours) / 1024);
      }
      return 0;
    }
  benchmark::Initialize(&argc, argv);
  registerAll(table);
  RatioReporter reporter(table);  // plain text: the figures are meant to be read or kept in files
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
