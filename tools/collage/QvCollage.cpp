// Composes image files into collages with the program's own styles, for looking at the
// styles and the generated frames and papers.
//
//   qvcollage --photos A.jpg,B.jpg,... (--style ID | --all) [--single CELLS]
//             [--shuffles N] [--filters on|off] [--machine NAME] (--out FILE.jpg | --library)
//
// Each style is built as the collage editor builds it, shuffled N times and rendered at
// the save scale of 2. --out writes FILE.jpg (with --all: FILE-<id>.jpg per style);
// --library saves into the photo library's saved-photos album ($QV_PHOTOS). --single
// composes the first photo alone in CELLS cells; --machine sets the device model name
// (which decides how many photos a collage takes). Exits 1 when a style cannot be built
// or its render is empty.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "app/collage/PuzzleImageFactory.h"
#include "app/collage/PuzzleModelFactory.h"
#include "app/collage/QVCollageManager.h"
#include "app/collage/QVPuzzleQueue.h"
#include "app/collage/SelectImage.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/ImageCodec.h"
#include "platform/media/PhotoLibrary.h"

namespace {

struct Options {
  std::vector<std::string> photos;
  int style = -2;  // -2: every style
  int single = 0;
  int shuffles = 1;
  bool filters = true;
  std::string machine;
  std::string out;
  bool library = false;
};

int usage() {
  std::fprintf(stderr,
               "usage: qvcollage --photos A.jpg,B.jpg,... (--style ID | --all) [--single CELLS]\n"
               "                 [--shuffles N] [--filters on|off] [--machine NAME] (--out FILE.jpg | --library)\n");
  return 2;
}

bool parse(int argc, char** argv, Options* o) {
  bool styleGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (a == "--photos") {
      const char* v = next();
      if (!v) return false;
      std::stringstream in(v);
      std::string item;
      while (std::getline(in, item, ','))
        if (!item.empty()) o->photos.push_back(item);
    } else if (a == "--style") {
      const char* v = next();
      if (!v) return false;
      o->style = std::atoi(v);
      styleGiven = true;
    } else if (a == "--all") {
      o->style = -2;
      styleGiven = true;
    } else if (a == "--single") {
      const char* v = next();
      if (!v) return false;
      o->single = std::atoi(v);
    } else if (a == "--shuffles") {
      const char* v = next();
      if (!v) return false;
      o->shuffles = std::max(0, std::atoi(v));
    } else if (a == "--filters") {
      const char* v = next();
      if (!v) return false;
      o->filters = std::strcmp(v, "off") != 0;
    } else if (a == "--machine") {
      const char* v = next();
      if (!v) return false;
      o->machine = v;
    } else if (a == "--out") {
      const char* v = next();
      if (!v) return false;
      o->out = v;
    } else if (a == "--library") {
      o->library = true;
    } else {
      return false;
    }
  }
  return styleGiven && !o->photos.empty() && (o->library || !o->out.empty());
}

// Lets animations end and both collage queues run dry.
void settle(double seconds) {
  kit::RunLoop::main().advance(seconds);
  for (int round = 0; round < 3; ++round) {
    std::atomic<int> done{0};
    QVPuzzleQueue::ResourceAddTask([&done] { ++done; });
    QVPuzzleQueue::AddTask([&done] { ++done; });
    kit::RunLoop::main().runUntil([&done] { return done.load() == 2; }, 120);
    kit::RunLoop::main().advance(0.5);
  }
}

std::string outPath(const Options& o, int styleId, bool many) {
  if (!many) return o.out;
  const size_t dot = o.out.rfind('.');
  const std::string stem = dot == std::string::npos ? o.out : o.out.substr(0, dot);
  return stem + "-" + std::to_string(styleId) + ".jpg";
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, &o)) return usage();
  kit::Clock::useManual();
  kit::RunLoop::main().adoptCurrentThread();
  // The machine name decides the device type, and so how many photos a collage takes.
  if (!o.machine.empty()) kit::Device::set("machineName", kit::Value(o.machine));

  std::vector<SelectImagePtr> items;
  for (const auto& path : o.photos) {
    kit::Image img = kit::decodeImageFile(path).upright();
    if (img.isEmpty()) {
      std::fprintf(stderr, "qvcollage: cannot read %s\n", path.c_str());
      return 1;
    }
    auto item = std::make_shared<SelectImage>();
    item->setImage(img);
    items.push_back(item);
    if (o.single > 0) break;
  }
  auto& store = PuzzleImageFactory::getInstance();
  store.setImageArray(items);
  QVPuzzleQueue::Init();
  QVPuzzleQueue::ResourceInit();

  auto& manager = QVCollageManager::defaultManager();
  const bool singel = o.single > 0;
  std::vector<int> ids = o.style == -2 ? manager.getStyleIDArrayBySingel(singel) : std::vector<int>{o.style};
  std::shared_ptr<kit::PhotoLibrary> library = o.library ? kit::PhotoLibrary::create() : nullptr;
  int failures = 0;
  for (int id : ids) {
    PuzzleModelFactory factory(&store);
    const int index = singel ? factory.reInitFactoryWithLastStyleEnumAndImageNum(id, o.single)
                             : factory.reInitFactoryWithLastStyleEnum(id);
    if (index < 0 || factory.getStyleEnumByIndex(index) != id) {
      std::fprintf(stderr, "qvcollage: style %d cannot be built for %zu photos\n", id, items.size());
      ++failures;
      continue;
    }
    settle(0.5);
    for (int s = 0; s < o.shuffles; ++s) {
      factory.shuffleWithCallback(index, nullptr);
      settle(0.5);
    }
    const bool filtersOn = factory.getCurruntFilterTYpe(index) == 1;
    if (filtersOn != o.filters && factory.getCurruntFilterTYpe(index) != 2) {
      factory.randomFilterWithCallback(index, nullptr);
      settle(0.5);
    }
    kit::Image image;
    bool done = false;
    factory.getSaveImageWithCallback(index, [&](const PuzzleFactoryError&, const kit::Image& result) {
      image = result;
      done = true;
    });
    kit::RunLoop::main().runUntil([&] { return done; }, 120);
    if (image.isEmpty()) {
      std::fprintf(stderr, "qvcollage: style %d rendered nothing\n", id);
      ++failures;
      continue;
    }
    if (library) {
      bool saved = false, ok = false;
      library->writeImageToSavedPhotosAlbum(image, image.orientation(),
                                            [&](const std::string&, const std::optional<kit::PhotoError>& error) {
                                              ok = !error;
                                              saved = true;
                                            });
      kit::RunLoop::main().runUntil([&] { return saved; }, 120);
      std::printf("style %d (%s): %d x %d %s\n", id, factory.getStyleNameByIndex(index).c_str(), image.pixelWidth(),
                  image.pixelHeight(), ok ? "saved to the library" : "NOT saved");
      if (!ok) ++failures;
    } else {
      const std::string path = outPath(o, id, ids.size() > 1);
      const bool ok = kit::writeFileAtomic(path, kit::encodeJPEG(image, 0.92), 0644);
      std::printf("style %d (%s): %d x %d -> %s\n", id, factory.getStyleNameByIndex(index).c_str(), image.pixelWidth(),
                  image.pixelHeight(), ok ? path.c_str() : "NOT written");
      if (!ok) ++failures;
    }
  }
  QVPuzzleQueue::Destroy();
  QVPuzzleQueue::ResourceDestroy();
  return failures ? 1 : 0;
}
