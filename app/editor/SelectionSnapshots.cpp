/*
 * Hands out copies of the engine image and reuses a copy once only this object holds it, patching
 * it with the areas logged since that copy's version. Each take call bumps the version and logs
 * its clipped area. Changes no newer than every kept copy are dropped from the log. When every
 * kept copy is still held elsewhere, a fresh full copy is made, and it is kept for reuse only
 * while fewer than three are kept.
 */
#include "app/editor/SelectionSnapshots.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

void copyArea(const paintselect::_Image& from, paintselect::_Image& to, const PaintSelection::Area& area) {
  const size_t rowBytes = static_cast<size_t>(area.x1 - area.x0) * from.bpp;
  for (int y = area.y0; y < area.y1; ++y) std::memcpy(to.pixel(area.x0, y), from.pixel(area.x0, y), rowBytes);
}

}  // namespace

SelectionSnapshots::Snapshot SelectionSnapshots::takeAll(const paintselect::_Image& image) {
  return take(image, {0, 0, image.width, image.height});
}

SelectionSnapshots::Snapshot SelectionSnapshots::take(const paintselect::_Image& image,
                                                      const PaintSelection::Area& changed) {
  ++version_;
  // Clipped to the image so copyArea never reads or writes outside it. An empty result is not
  // logged.
  const PaintSelection::Area area{std::max(changed.x0, 0), std::max(changed.y0, 0), std::min(changed.x1, image.width),
                                  std::min(changed.y1, image.height)};
  if (!area.empty()) changes_.push_back({version_, area});
  for (Copy& copy : copies_) {
    // Only this list holds it: the display is done with it (the fence pairs with the
    // release of the last other owner, so its reads are over).
    if (copy.image.use_count() != 1) continue;
    std::atomic_thread_fence(std::memory_order_acquire);
    paintselect::_Image& target = *copy.image;
    // A copy of a different size cannot be patched, so it is replaced whole.
    if (target.width != image.width || target.height != image.height || target.bpp != image.bpp) {
      target = image;
    } else {
      // Replays every logged area newer than this copy. Overlapping areas are copied more than
      // once, but each copy reads the image's current pixels, so the result matches the image.
      for (const Change& change : changes_)
        if (change.version > copy.version) copyArea(image, target, change.area);
    }
    copy.version = version_;
    // The oldest version among the kept copies bounds which changes can still be needed. With a
    // single copy, the log empties after each reuse.
    uint64_t oldest = version_;
    for (const Copy& c : copies_) oldest = std::min(oldest, c.version);
    while (!changes_.empty() && changes_.front().version <= oldest) changes_.pop_front();
    return copy.image;
  }
  auto made = std::make_shared<paintselect::_Image>(image);
  // Once three copies are kept, a new one is handed out but not kept, so it is freed when its last
  // holder lets go.
  if (copies_.size() < kCopies) copies_.push_back({made, version_});
  return made;
}
