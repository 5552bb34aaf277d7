/*
 * Turns a unit-grid layout into scattered, tilted photos. RandomProcess lays out the grid, then
 * for each cell in list order draws a new size, a tilt from a small set of distinct whole degrees
 * and a shifted centre, and finally partly orders the list by area. Values come from draw() in a
 * fixed order, so adding or removing a draw changes every layout a given source yields.
 */
#include <algorithm>

#include "app/collage/PuzzleDeviceFacts.h"
#include "app/collage/ShufflePhotoRects.h"

namespace {

// Aspect factors for the random cell sizes.
constexpr double kAspectTable[10] = {0.72, 0.85, 0.93, 0.7, 0.88, 0.78, 0.85, 0.8, 0.78, 0.75};
// No scattered cell is narrower than this on its shorter side.
constexpr double kMinimumSide = 110;
// Tilts use the rounded pi the layouts have always used.
constexpr double kPi = 3.14;

}  // namespace

int ShufflePhotoRects_MixelOld::GetNumAngles(int count) {
  // One tilt value for one photo, rising to four for 8–12 photos and five beyond.
  if (count == 1) return 1;
  if (count == 2 || count == 3) return 2;
  if (count >= 4 && count <= 7) return 3;
  if (count >= 8 && count <= 12) return 4;
  return 5;
}

std::vector<int> ShufflePhotoRects_MixelOld::MakeRandomAnglesCount(int count) {
  std::vector<int> angles;
  // Repeats are redrawn, so count must not exceed six.
  while (int(angles.size()) < count) {
    int value = int(draw() % 6);
    if (std::find(angles.begin(), angles.end(), value) == angles.end()) angles.push_back(value);
  }
  return angles;
}

int ShufflePhotoRects_MixelOld::PopRandomAngle(std::vector<int>& pool) {
  // The pool must not be empty; RandomProcess refills it before each pop.
  size_t j = draw() % pool.size();
  int value = pool[j];
  pool.erase(pool.begin() + long(j));
  return value;
}

kit::Size ShufflePhotoRects_MixelOld::scaleWithMinimum(kit::Size size, int percent) const {
  size.width = size.width * percent / 100;
  size.height = size.height * percent / 100;
  const double smaller = std::min(size.width, size.height);
  // A 200×80 cell at 100 % has a shorter side of 80, so both sides grow by 110/80 to 275×110.
  if (smaller < kMinimumSide && smaller > 0) {
    const double factor = kMinimumSide / smaller;
    size.width *= factor;
    size.height *= factor;
  }
  return size;
}

kit::Size ShufflePhotoRects_MixelOld::SetRandomSizeNum(kit::Size size, int count) {
  double w = size.width, h = size.height;
  // A 300×100 cell clamps to 165×100, giving L 165; with f 0.8 it becomes a portrait 132×165
  // unless the next draw is 2 mod 3.
  if (h / w > 1.65)
    h = w * 1.65;
  else if (w / h > 1.65)
    w = h * 1.65;
  const double L = std::max(w, h);
  const double f = kAspectTable[draw() % 10];
  kit::Size shaped = draw() % 3 == 2 ? kit::Size{L, L * f} : kit::Size{L * f, L};
  draw();  // drawn and unused, as the layout always has

  // Count 1 gives 70–89 %, counts 2–3 give 90–109 %, count 4 gives 100–114 %, and larger counts
  // take a rare small band or a large one.
  int percent;
  switch (count) {
    case 1:
      percent = 70 + int(draw() % 20);
      break;
    case 2:
    case 3:
      percent = 90 + int(draw() % 20);
      break;
    case 4:
      percent = 100 + int(draw() % 15);
      break;
    case 5: {
      draw();  // drawn and unused
      uint32_t x = draw() % 15;
      // One draw in fifteen gives the small size.
      percent = x == 1 ? 70 + int(draw() % 25) : 110 + int(draw() % 30);
      break;
    }
    case 7: {
      uint32_t x = draw() % 20;
      uint32_t d2 = draw();
      // One draw in twenty takes 100–149 % from the draw already made.
      if (x == 0) {
        percent = 100 + int(d2 % 50);
      } else {
        uint32_t y = d2 % 10;
        percent = y == 1 ? 70 + int(draw() % 25) : 110 + int(draw() % 30);
      }
      break;
    }
    case 8:
    case 9: {
      // These rows read the draw as a signed number: a negative draw leaves a negative
      // remainder and so never picks the small size.
      const int32_t d1 = int32_t(draw());
      // Count 8 picks the small size on remainder 1 of 4, and count 9 on remainder 1 of 2.
      if (d1 % 20 == 0) {
        percent = 100 + int(draw() % 50);
      } else {
        const int32_t y = count == 8 ? d1 % 4 : d1 % 2;
        if (y == 1)
          percent = 70 + int(draw() % 25);
        else
          percent = 110 + int(draw() % (count == 8 ? 10 : 20));
      }
      break;
    }
    default: {  // 6, 10 and more
      uint32_t x = draw() % 20;
      uint32_t d2 = draw();
      if (x == 0) {
        percent = 100 + int(d2 % 50);
      } else {
        uint32_t y = d2 % 15;
        percent = y == 1 ? 70 + int(draw() % 25) : 110 + int(draw() % 40);
      }
      break;
    }
  }
  return scaleWithMinimum(shaped, percent);
}

kit::Size ShufflePhotoRects_MixelOld::SetRandomSize2Num(kit::Size size, int count) {
  double w = size.width, h = size.height;
  // r is measured before the clamp and decides both the reshaping and the 120 % band.
  const double r = std::max(w, h) / std::min(w, h);
  // A 100×300 cell becomes 100×240.
  if (h / w > 2)
    h = w * 2.4;
  else if (w / h > 2)
    w = h * 2.4;
  kit::Size shaped{w, h};
  // d1 is drawn even when r above 2 leaves the shape unchanged.
  const uint32_t d1 = draw();
  if (r <= 2) {
    const double L = std::max(w, h);
    const double f = kAspectTable[d1 % 10];
    shaped = draw() % 3 == 2 ? kit::Size{L, L * f} : kit::Size{L * f, L};
  }
  const uint32_t k = draw() % 10;
  int percent;
  if (k <= 1)
    percent = 70 + int(draw() % 25);
  else if (k >= 5 && r <= 2)
    percent = 120 + int(draw() % 10);
  else
    percent = 110 + int(draw() % 10);
  return scaleWithMinimum(shaped, percent);
}

kit::Point ShufflePhotoRects_MixelOld::RandomMoveCenterNum(kit::Point center, int count, bool small) {
  const uint32_t c = draw();
  // Moves 0–19 points sideways, either way by the parity of the first draw, then 0–29 down; small
  // gives 0–14 and 0–19.
  const double dx = double(draw() % (small ? 15u : 20u));
  center.x += c % 2 == 1 ? dx : -dx;
  center.y += double(draw() % (small ? 20u : 30u));
  return center;
}

void ShufflePhotoRects_MixelOld::RandomProcess() {
  ShufflePhotoRects::RandomProcess(true);
  const int n = cellCount();
  const std::vector<int> angles = MakeRandomAnglesCount(GetNumAngles(n));
  const bool small = n == 7 && PuzzleDeviceFacts::deviceType() > 12;
  std::vector<int> pool;
  // Cells are edited in place through the shared records, so the published list sees every change.
  for (const auto& cell : photoRect()) {
    cell->setSize(small ? SetRandomSize2Num(cell->size(), n) : SetRandomSizeNum(cell->size(), n));
    // With three angles, cells 1–3 each use one before cell 4 starts a new round.
    if (pool.empty()) pool = angles;
    int degrees = PopRandomAngle(pool);
    if (draw() % 2 == 1) degrees = -degrees;
    // 5 degrees gives 5 × 3.14 / 180 = 0.0872 radians.
    cell->setAngel(float(degrees * kPi / 180));
    cell->setCenter(RandomMoveCenterNum(cell->center(), n, small));
  }
  resortFromMaxToMin();
}
