// Running one look the way the live camera chain does: a landscape sensor frame in, the
// upright look out. Used by the look sheet tool, the benchmarks and the tests.
#pragma once

#include <memory>

#include "platform/media/Image.h"

class GlintFilter;

namespace look_render {

// The landscape sensor frame whose turned preview is `upright` (the upright picture
// turned a quarter counter-clockwise; orientation applied first).
kit::Image sensorFrameFromUpright(const kit::Image& upright);

// `upright` cropped to the centre 3:4 portrait and scaled to width x height.
kit::Image portraitCrop(const kit::Image& upright, int width, int height);

// One frame through the look: the frame's size goes to the look's size uniforms, the
// frame to slot 0, and the output is read back (empty when nothing was drawn).
kit::Image renderSensorFrame(const std::shared_ptr<GlintFilter>& look, const kit::Image& sensorFrame);

}  // namespace look_render
