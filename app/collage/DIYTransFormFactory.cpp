/*
 * Makes, frees and fills item transform records.
 */
#include "app/collage/DIYTransFormFactory.h"

std::unique_ptr<DIYItemTransform> DIYTransFormFactory::getNewTransform() {
  return std::make_unique<DIYItemTransform>();
}

void DIYTransFormFactory::releaseTransform(std::unique_ptr<DIYItemTransform> transform) {
  transform.reset();
}

void DIYTransFormFactory::getResultTransFormAndModify(const DIYItemTransform& source,
                                                      DIYItemTransform& target) {
  target.zoomScale = source.zoomScale;
  if (!(source.imageSize.width > 0)) {
    // Nothing was laid out in the source cell: no position to carry over.
    target.contentOffset = {};
    return;
  }
  // Keeps the visible centre: source width 200, offset 50, visible 100 give centre 100; target
  // width 400 gives k = 2, centre 200, and with visible 150 an offset of 125.
  const double k = target.imageSize.width / source.imageSize.width;
  target.contentOffset.x =
      k * (source.contentOffset.x + source.visibleSize.width / 2) - target.visibleSize.width / 2;
  target.contentOffset.y =
      k * (source.contentOffset.y + source.visibleSize.height / 2) - target.visibleSize.height / 2;
}
