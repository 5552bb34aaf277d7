// The filter icons in the bundle are the looks themselves: each is its look run on the
// bundled sample photo, and no two looks share a picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "platform/foundation/Files.h"
#include "platform/media/ImageCodec.h"
#include "tools/lookicons/LookIcons.h"

namespace {

kit::Image bundleImage(const std::string& name) {
  const std::string path = kit::Paths::resource(name);
  return path.empty() ? kit::Image() : kit::decodeImageFile(path);
}

// Over the colour channels of the pictures of two @2x icons: the mean and the largest
// difference.
struct Difference {
  double mean = 0;
  int largest = 0;
};
Difference difference(const kit::Image& a, const kit::Image& b) {
  using namespace look_icons;
  Difference d;
  const int width = 2 * kIconWidth;
  for (int y = 2 * kPictureY; y < 2 * (kPictureY + kPictureHeight); ++y) {
    for (int x = 2 * kPictureX; x < 2 * (kPictureX + kPictureWidth); ++x) {
      for (int c = 0; c < 3; ++c) {
        const size_t i = (size_t(y) * width + size_t(x)) * 4 + size_t(c);
        const int e = std::abs(int(a.rgba()[i]) - int(b.rgba()[i]));
        d.mean += e;
        d.largest = std::max(d.largest, e);
      }
    }
  }
  d.mean /= 4.0 * kPictureWidth * kPictureHeight * 3;
  return d;
}

TEST(LookIcons, EveryIconIsItsLookRenderedOnTheBundledSample) {
  const kit::Image sample = bundleImage("look_sample.png");
  ASSERT_FALSE(sample.isEmpty());
  const std::vector<look_icons::IconLook> looks = look_icons::catalogueIcons();
  ASSERT_GE(looks.size(), 40u);
  for (const look_icons::IconLook& look : looks) {
    SCOPED_TRACE(look.icon);
    const kit::Image icon1x = bundleImage(look.icon + ".png"), icon2x = bundleImage(look.icon + "@2x.png");
    ASSERT_EQ(icon1x.pixelWidth(), look_icons::kIconWidth);
    ASSERT_EQ(icon1x.pixelHeight(), look_icons::kIconHeight);
    ASSERT_EQ(icon2x.pixelWidth(), 2 * look_icons::kIconWidth);
    ASSERT_EQ(icon2x.pixelHeight(), 2 * look_icons::kIconHeight);
    const kit::Image rendered = look_icons::frameIcon(look_icons::renderLook(look.filterId, sample, 2), 2);
    ASSERT_FALSE(rendered.isEmpty());
    EXPECT_LE(difference(icon2x, rendered).largest, 2);
  }
}

TEST(LookIcons, DifferentLooksHaveIconsThatDiffer) {
  std::map<int, kit::Image> icons;  // one per look
  for (const look_icons::IconLook& look : look_icons::catalogueIcons())
    icons.emplace(look.filterId, bundleImage(look.icon + "@2x.png"));
  for (auto a = icons.begin(); a != icons.end(); ++a) {
    for (auto b = std::next(a); b != icons.end(); ++b) {
      ASSERT_FALSE(a->second.isEmpty());
      // Mean colour levels apart: a glance tells about 3 from none.
      EXPECT_GT(difference(a->second, b->second).mean, 3.0) << "looks " << a->first << " and " << b->first;
    }
  }
}

}  // namespace
