// Writes the filter icons into the bundle: the sample photo ("look_sample.png") and, for
// every icon the factory catalogue names, "<icon>.png" and "<icon>@2x.png", each the
// look itself run by the engine on the sample. Runs without a display (the engine's GL
// context is a surfaceless EGL one).
//
//   qv_look_icon_gen <resources folder> <stamp file>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/foundation/Files.h"
#include "platform/media/ImageCodec.h"
#include "tools/lookicons/LookIcons.h"

namespace {

bool writePNG(const std::string& path, const kit::Image& image) {
  const std::vector<uint8_t> png = kit::encodePNG(image);
  return !png.empty() && kit::writeFileAtomic(path, png, 0644);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: qv_look_icon_gen <resources folder> <stamp file>\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const std::string out = argv[1];
  // The looks read their texture images from the bundle being built.
  ::setenv("QV_RESOURCES", out.c_str(), 1);
  if (!kit::makeDirectories(out)) {
    std::fprintf(stderr, "qv_look_icon_gen: cannot make %s\n", out.c_str());
    return 1;
  }
  const kit::Image sample = look_icons::drawSamplePhoto();
  bool ok = writePNG(kit::joinPath(out, "look_sample.png"), sample);
  int written = 0;
  for (const look_icons::IconLook& look : look_icons::catalogueIcons()) {
    const kit::Image picture = look_icons::renderLook(look.filterId, sample, 2);
    if (picture.isEmpty()) {
      std::fprintf(stderr, "qv_look_icon_gen: look %d (%s) drew nothing\n", look.filterId, look.icon.c_str());
      ok = false;
      continue;
    }
    const std::string base = kit::joinPath(out, look.icon);
    if (!writePNG(base + ".png", look_icons::frameIcon(picture, 1)) ||
        !writePNG(base + "@2x.png", look_icons::frameIcon(picture, 2))) {
      std::fprintf(stderr, "qv_look_icon_gen: cannot write %s\n", base.c_str());
      ok = false;
      continue;
    }
    ++written;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fprintf(stderr, "qv_look_icon_gen: %d icons in %.1f s\n", written, seconds);
  if (ok) ok = kit::writeFileAtomic(argv[2], std::string("ok\n"), 0644);
  return ok ? 0 : 1;
}
