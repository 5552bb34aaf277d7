#include "app/engine/looks/CartoonWrapper.h"

#include "app/engine/gpu/GPUCanvas.h"
#include "app/engine/gpu/GlintOpenGLESContext.h"
#include "app/engine/gpu/GlintRotationFilter.h"
#include "app/engine/gpu/ImageProvider.h"
#include "app/engine/looks/CartoonComposites.h"
#include "app/engine/looks/FlowStages.h"
#include "app/engine/offline/CartoonDog.h"
#include "app/engine/offline/GPUFilterWrapper.h"
#include "platform/foundation/Log.h"

namespace {

using Stages = std::vector<std::shared_ptr<GlintFilter>>;

// The lab smoothing every lab cartoon starts with.
void addLabSmoothing(Stages& stages) {
  stages.push_back(std::make_shared<ConvertToLAB>());
  stages.push_back(std::make_shared<BilateralFilter>());
  stages.push_back(std::make_shared<BilateralFilter2>());
}

// The line drawing of the still, laid out as the ink stage samples it: the chain before
// that stage has turned the picture half round, so the drawing is turned half round too
// (two clockwise quarter turns). A still in the sensor's layout (Right) enters the chain
// unturned, a quarter turn behind: its drawing takes one counter-clockwise turn instead.
kit::Image edgeImageFor(const kit::Image& image) {
  auto dog = std::make_shared<CartoonDog>();
  const kit::Image edges = dog->processImageInstantly(image);
  cv::Mat drawing = CPUImageFilter::IplImageFromUIImage(edges);
  if (drawing.empty()) return {};
  cv::Mat turned(drawing.cols, drawing.rows, CV_8UC4);
  if (image.orientation() == kit::ImageOrientation::Right) {
    if (!RGBRotate90(drawing, turned, -1)) return {};
    return CPUImageFilter::UIImageFromIplImage(turned, image.orientation());
  }
  cv::Mat back(drawing.rows, drawing.cols, CV_8UC4);
  if (!RGBRotate90(drawing, turned, 1) || !RGBRotate90(turned, back, 1)) return {};
  return CPUImageFilter::UIImageFromIplImage(back, image.orientation());
}

}  // namespace

std::vector<std::shared_ptr<GlintFilter>> CartoonWrapper::stagesForId(int cartoonId, bool* withCanvas) {
  Stages stages;
  bool canvas = false;
  switch (cartoonId) {
    case 29: {  // lab smoothing, outlined on the way back
      stages.push_back(std::make_shared<GlintRotationFilter>(1));
      addLabSmoothing(stages);
      auto back = std::make_shared<ConvertFromLAB>();
      back->setOutline(1.0f);
      stages.push_back(back);
      canvas = true;
      break;
    }
    case 30:  // lab smoothing with ink lines
      addLabSmoothing(stages);
      stages.push_back(std::make_shared<MixDOG>());
      stages.push_back(std::make_shared<ConvertFromLAB>());
      canvas = true;
      break;
    case 31:  // lab smoothing, cel levels, ink lines
      stages.push_back(std::make_shared<GlintRotationFilter>(0));
      addLabSmoothing(stages);
      stages.push_back(std::make_shared<LuminanceFilter>());
      stages.push_back(std::make_shared<MixDOG>());
      stages.push_back(std::make_shared<ConvertFromLAB>());
      canvas = true;
      break;
    case 33:
      stages.push_back(std::make_shared<CartoonEditFilter>(0));
      break;
    case 34:
      stages.push_back(std::make_shared<CartoonEditFilter>(1));
      break;
    case 35:
      stages.push_back(std::make_shared<ToonBlur>());
      break;
    case 36:  // the print; no catalogue path asks the wrapper for it
      stages.push_back(std::make_shared<PrintFilter>());
      break;
    default:
      break;
  }
  if (withCanvas) *withCanvas = canvas;
  return stages;
}

kit::Image CartoonWrapper::main() {
  if (_images.empty() || _images.front().isEmpty()) return {};
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  return cartoon(GPUFilterWrapper::fitToTextureLimit(_images.front()));
}

kit::Image CartoonWrapper::cartoon(const kit::Image& image) {
  if (image.pixelWidth() < 2 || image.pixelHeight() < 2) return {};
  bool withCanvas = false;
  Stages stages = stagesForId(_cartoonId, &withCanvas);
  if (stages.empty()) return {};

  std::shared_ptr<GPUCanvas> canvas;
  if (withCanvas) {
    canvas = std::make_shared<GPUCanvas>();
    canvas->setFrameIdx(0);
    canvas->setMaskIdx(0);
    stages.back()->setOriginRenderer(canvas);
    stages.back()->setVertex(canvas->getCurVertex().data());
  }
  if (_cartoonId == 30 || _cartoonId == 31) {
    const kit::Image edges = edgeImageFor(image);
    if (edges.isEmpty()) {
      KIT_LOGE("cartoon %d: no line drawing of the still", _cartoonId);
      return {};
    }
    for (const auto& stage : stages)
      if (auto ink = std::dynamic_pointer_cast<MixDOG>(stage)) ink->setInputTextureformImage(edges);
  }

  // Every stage measures its kernels on the still's own frame.
  int width = 0, height = 0;
  GPUFilterWrapper::lookSizeForImage(image, &width, &height);
  for (const auto& stage : stages) stage->setWidthAndHeight(width, height);

  auto provider = std::make_shared<ImageProvider>();
  provider->openImage(image);
  std::shared_ptr<GlintOutput> previous = provider;
  std::vector<std::shared_ptr<GlintOutput>> chain = {provider};
  if (image.orientation() != kit::ImageOrientation::Right) {
    auto rotation = std::make_shared<GlintRotationFilter>(0);
    previous->addTarget(rotation);
    previous = rotation;
    chain.push_back(rotation);
  }
  for (const auto& stage : stages) {
    previous->addTarget(stage);
    previous = stage;
    chain.push_back(stage);
  }
  provider->changeFilter();
  kit::Image result = stages.back()->imageFromCurrentlyProcessedOutput();
  for (const auto& link : chain) link->removeAllTargets();
  return result;
}
