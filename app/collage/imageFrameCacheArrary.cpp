/*
 * Reads a frame file's nine-patch insets and caches them per frame name in one static map.
 * getFrameCacheData resolves the name to a file path and reads both insets on first request. It
 * then hands the same shared entry to each later caller until removeAllFrameCacheData empties the
 * map.
 */
#include "app/collage/imageFrameCacheArrary.h"

#include "app/collage/DIYFileManager.h"
#include "app/collage/NinePatch.h"

kit::EdgeInsets UIImageMergeUtil::getFraemeEdgeInsetsAndShadowInset(const std::string& path,
                                                                    kit::EdgeInsets* shadowInset) {
  auto patch = NinePatchCodec::getNinePatch(path);
  // An unreadable file falls back to a default-constructed NinePatch.
  NinePatch p = patch.value_or(NinePatch{});
  if (shadowInset) *shadowInset = {double(p.u6), double(p.u4), double(p.u7), double(p.u5)};
  return {double(p.u0), double(p.u1), double(p.u2), double(p.u3)};
}

imageFrameCacheArrary& imageFrameCacheArrary::defaultFrameArrary() {
  static imageFrameCacheArrary cache;
  return cache;
}

std::shared_ptr<frameCacheData> imageFrameCacheArrary::getFrameCacheData(const std::string& name) {
  auto found = imageCacheArray_.find(name);
  if (found != imageCacheArray_.end()) return found->second;
  auto data = std::make_shared<frameCacheData>();
  kit::EdgeInsets shadow;
  data->setInset(UIImageMergeUtil::getFraemeEdgeInsetsAndShadowInset(
      DIYBoderFrame::getSysItemPathByName(name), &shadow));
  data->setShadowInset(shadow);
  // Failed reads are cached too, so a frame file that appears later is not read until the cache is
  // emptied.
  imageCacheArray_[name] = data;
  return data;
}

void imageFrameCacheArrary::removeAllFrameCacheData() { imageCacheArray_.clear(); }
