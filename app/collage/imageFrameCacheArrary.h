// The insets of collage frames, read once per frame name from the frame file that the
// materials store answers (downloaded first, then built in) and kept for the process.
// The cache is emptied when a resource package replaces the material files.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/foundation/Geometry.h"

// What one frame file says: its stretch caps and the shadow that lies outside the photo.
class frameCacheData {
 public:
  const kit::EdgeInsets& inset() const { return inset_; }
  void setInset(const kit::EdgeInsets& v) { inset_ = v; }
  const kit::EdgeInsets& shadowInset() const { return shadowInset_; }
  void setShadowInset(const kit::EdgeInsets& v) { shadowInset_ = v; }

 private:
  kit::EdgeInsets inset_;
  kit::EdgeInsets shadowInset_;
};

class UIImageMergeUtil {
 public:
  // The frame file's inset (top u0, left u1, bottom u2, right u3); `shadowInset` gets
  // (top u6, left u4, bottom u7, right u5). A file that cannot be read gives zero for
  // both, so frames then stretch as plain pictures.
  static kit::EdgeInsets getFraemeEdgeInsetsAndShadowInset(const std::string& path,
                                                           kit::EdgeInsets* shadowInset);
};

class imageFrameCacheArrary {
 public:
  static imageFrameCacheArrary& defaultFrameArrary();
  // The entry of a frame name, read from its file on first use.
  std::shared_ptr<frameCacheData> getFrameCacheData(const std::string& name);
  void removeAllFrameCacheData();

 private:
  std::map<std::string, std::shared_ptr<frameCacheData>> imageCacheArray_;
};
