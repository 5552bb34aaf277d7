/*
 * Builds each drawing composite's stage graph in its constructor. The base constructor first fixes
 * the composite's scale. Stages are then appended in order, each becoming the target of the one
 * before. Cross links route earlier outputs, mostly stage 0's, into slot 1 of later stages. Link
 * indices count from 0 in addFilter order, so inserting or removing a stage shifts every later
 * link.
 */
#include "app/engine/looks/CartoonComposites.h"

#include <memory>

#include "app/engine/gpu/GlintRotationFilter.h"
#include "app/engine/looks/FlowStages.h"

namespace {

template <class Stage, class... Args>
std::shared_ptr<Stage> stage(Args... args) {
  return std::make_shared<Stage>(args...);
}

// Quality 0 gives 1.0, quality 1 gives 1.2, and any other value gives 2.4.
float oilScaleForQuality(int quality) {
  if (quality == 0) return 1.0f;
  return quality == 1 ? 1.2f : 2.4f;
}

// Sets the process-wide watercolour scale (as the catalogue expects) and answers it.
float publishOilScale(float value) {
  scaleForOilPaint = value;
  return value;
}

}  // namespace

Magic::Magic(int tag, int quality) : MultiFilterConnect(quality == 1 ? 1.2f : 2.4f), EdgeTag_(tag) {
  const float s = compositeScale();
  addFilter(stage<GrayFilter>(s));
  addFilter(stage<DirectionFilter>(s));
  // The tensor is a smooth field: half the size of the gradient it smooths.
  addFilter(stage<StructTensorFIlter>(s, 0.5f));
  // The binarization takes s and 2s: 1.2 and 2.4 at quality 1, 2.4 and 4.8 otherwise.
  auto edges = stage<EdgeBinarization>(s, 2 * s);
  edges->setBinarizationParameter(-0.003f);
  addFilter(edges);
  addFilter(stage<EdgeBlur>());
  addFilter(stage<ColorToonFilter_Y>());
  addFilter(stage<ColorToonFilter_X>());
  if (tag == 0) addFilter(stage<MixEdgeFilter>());
  else addFilter(stage<MixEdgeNoStage>(3));
  // The grey of stage 0 goes into slot 1 of stages 3, 5 and 6. The blurred edges of stage 4 go
  // into slot 1 of the mix, stage 7.
  setOutputForInputForIndex(0, 3, 1);
  setOutputForInputForIndex(0, 5, 1);
  setOutputForInputForIndex(0, 6, 1);
  setOutputForInputForIndex(4, 7, 1);
}

PrintFilter::PrintFilter() : MultiFilterConnect(2.0f) {
  const float s = compositeScale();
  addFilter(stage<GrayFilterP>());
  addFilter(stage<DirectionFilterP>());
  addFilter(stage<StructTensorFIlterP>(s));
  auto edges = stage<EdgeBinarizationP>(s);
  edges->setBinarizationParameter(0.13f);
  addFilter(edges);
  addFilter(stage<EdgeBlurP>());
  // The binarization (stage 3) gets the grey from stage 0, and the blur (stage 4) gets the tensor
  // from stage 2.
  setOutputForInputForIndex(0, 3, 1);
  setOutputForInputForIndex(2, 4, 1);
}

CartoonEditFilter::CartoonEditFilter(int tag) : MultiFilterConnect(2.0f), edgeTag_(tag) {
  // The rotation is stage 0, so links from 0 carry the rotated frame, not the composite's raw
  // input.
  addFilter(stage<GlintRotationFilter>(1));
  addFilter(stage<DirectionFilterEdit>());
  addFilter(stage<StructTensorFIlterEdit>());
  addFilter(stage<EdgeFilterEdit>());
  auto blur = stage<EdgeBlurEdit>();
  blur->ParameterSetEdgeBlurAndinv_2sigma(2, 4.4f);
  addFilter(blur);
  addFilter(stage<BilateralFilter_new>());
  addFilter(stage<BilateralFilter2_new>());
  addFilter(stage<BilateralFilter_new>());
  addFilter(stage<BilateralFilter2_new>());
  if (tag == 1) addFilter(stage<MixEdgeNoStageEdit>());
  else addFilter(stage<MixEdgeFilterEdit>(2));
  // Stage 5 takes the rotated frame in slot 0. Stages 4 to 8 take the tensor of stage 2 in slot 1.
  // The mix, stage 9, takes the blurred edges of stage 4.
  setOutputForInputForIndex(0, 3, 1);
  setOutputForInputForIndex(0, 5, 0);
  for (int bilateral = 4; bilateral <= 8; ++bilateral) setOutputForInputForIndex(2, bilateral, 1);
  setOutputForInputForIndex(4, 9, 1);
}

// The member initialiser runs after the base constructor, so scaleForOilPaint is set before any
// watercolour stage is built.
OilPaintFilter::OilPaintFilter(int quality)
    : MultiFilterConnect(1.0f), oilScale_(publishOilScale(oilScaleForQuality(quality))) {
  addFilter(stage<GrayFilterP>());
  addFilter(stage<WarterColor>(oilScale_));
  addFilter(stage<WarterColor2>(oilScale_));
  auto paper = stage<MixTextureFilter>(oilScale_);
  addFilter(paper);
  // isComplete later checks that this texture landed in slot 1 of the paper stage.
  paper->setInputTextureImage(kTextureName);
}

// This relies on the paper stage being last. stages() is never empty here, because the constructor
// always adds four stages.
bool OilPaintFilter::isComplete() const { return stages().back()->getInputTexture(1) != 0; }

NewPrintFilter::NewPrintFilter(int type) : MultiFilterConnect(1.0f), type_(type) {
  addFilter(stage<GaussGrayFilter>());
  // The gradient only feeds the half-size tensor: it is taken at half the size too.
  addFilter(stage<DirectionFilterP>(0.5f));
  addFilter(stage<StructTensorFIlter2>());
  addFilter(stage<FlowBasedBL>());
  auto dogEdge = stage<FlowBasedDoGForEdge>();
  dogEdge->setBinarizationParameter(0.15f);
  addFilter(dogEdge);
  auto dog = stage<FlowBasedDoG>();
  dog->setBinarizationParameterAndBlack(0.35f, 0.2f);
  addFilter(dog);
  auto blur = stage<FlowBasedBlur>();
  addFilter(blur);
  blur->ParameterSetEdgeBlurAndinv_2sigma(6, 12.0f);
  setOutputForInputForIndex(0, 3, 1);
  setOutputForInputForIndex(2, 4, 1);
  // Any type other than 1 or 2 stops at stages 0 to 6, with the blur last.
  if (type != 1 && type != 2) return;
  addFilter(stage<BilateralFilter_new>());
  addFilter(stage<BilateralFilter2_new>());
  if (type == 1) addFilter(stage<MixEdgeFilterEdit>(1));
  else addFilter(stage<MixEdgeNoStage>(1));
  // The bilateral pass (stage 7) takes the output of stage 3 in slot 0. Both bilateral passes take
  // the tensor of stage 2. The mix, stage 9, takes the blur of stage 6.
  setOutputForInputForIndex(3, 7, 0);
  setOutputForInputForIndex(2, 7, 1);
  setOutputForInputForIndex(2, 8, 1);
  setOutputForInputForIndex(6, 9, 1);
}
