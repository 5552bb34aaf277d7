// The style controller assembly: one style dictionary of the catalogue becomes a style
// model with its cell generator and filter chooser, and the controller that shows it.
#include "app/base/QVDevice.h"
#include "app/collage/DIYFileManager.h"
#include "app/collage/DIYPuzzleMangerController.h"
#include "app/collage/PuzzleModelStyle.h"
#include "app/collage/QVCollageFactorySettings.h"
#include "app/collage/QVCollageManager.h"
#include "app/collage/ShufferPhotoFilter.h"
#include "app/collage/ShufflePhotoRects.h"

namespace {

// The ModeStyle values of a style dictionary.
enum Kind { kBasic = 0, kFrame = 1, kResource = 2, kWaterfall = 3, kSegment = 4 };

// Numbers of an array value; others are skipped.
std::vector<int> ints(const kit::Value& v) {
  std::vector<int> out;
  if (const auto* a = v.array())
    for (const auto& e : *a) out.push_back(int(e.toInt()));
  return out;
}

std::vector<std::string> names(const kit::Value& v) {
  std::vector<std::string> out;
  if (const auto* a = v.array())
    for (const auto& e : *a) out.push_back(e.toString());
  return out;
}

// The chooser kind comes from FiltersStyle or singelFiltersStyle; an absent key reads as -1, and
// any value outside 0–3 gives no chooser, so the model gets no filter setup at all.
std::shared_ptr<ShufferPhotoFilter> makeChooser(int kind) {
  switch (kind) {
    case 0: return std::make_shared<ShufferPhotoFilter_One>();
    case 1: return std::make_shared<ShufferPhotoFilter>();
    case 2: return std::make_shared<ShufferPhotoFilter_singel>();
    case 3: return std::make_shared<ShufferPhotoFilter_Copy>();
    default: return nullptr;
  }
}

// The generator kind comes from RectStyle; 2, an absent key (-1) or any other number gets the
// plain generator.
std::shared_ptr<ShufflePhotoRects> makeGenerator(int kind) {
  switch (kind) {
    case 0: return std::make_shared<ShufflePhotoRects_grid>();
    case 1: return std::make_shared<ShufflePhotoRects_MixelOld>();
    case 3: return std::make_shared<ShufflePhotoRects_segment>();
    default: return std::make_shared<ShufflePhotoRects>();
  }
}

}  // namespace

void QVCollageManager::setBaseInfoForFromAndSingel(PuzzleModelStyle& model, const kit::Value& style,
                                                   bool singel) const {
  // Language code 2 picks the CHname field; any other code picks ENname.
  model.setStyleName(style[QVDevice::language() == 2 ? "CHname" : "ENname"].toString());
  model.setStyleId(int(style["CollageId"].toInt()));
  const kit::Value& filters = style[singel ? "singelFilters" : "Filters"];
  // singel picks the single-photo keys (singelFilters, singelFiltersStyle, usesingelFilter)
  // instead of the multi-photo ones.
  const int chooserKind = int(style[singel ? "singelFiltersStyle" : "FiltersStyle"].toInt(-1));
  const bool useFilter = style[singel ? "usesingelFilter" : "useFilter"].toBool();
  if (auto chooser = makeChooser(chooserKind)) {
    model.setPhotoFilter(chooser);
    model.setUseFilterDefault(useFilter);
    chooser->setDelegate(&model);
    chooser->setDefaultArray(ints(filters));
    model.initFilterRandom();
  }
  auto rects = makeGenerator(int(style["RectStyle"].toInt(-1)));
  rects->setDelegate(&model);
  // Rectcorner and RectPage give the corner and the gap between cells.
  rects->setCorner(float(style["Rectcorner"].toDouble()));
  rects->setPageWidth(int(style["RectPage"].toInt()));
  model.setRects(rects);
}

std::shared_ptr<DIYPuzzleMangerController> QVCollageManager::getControlByIDWithPhotoNumUseSingelAndImageFactory(
    int styleId, int photoNum, bool singel, PuzzleImageFactory* store) const {
  // An id the catalogue does not hold gives no controller.
  const kit::Value* style = collageAtID(styleId);
  if (!style) return nullptr;
  int kind = int((*style)["ModeStyle"].toInt());
  // ModeStyle is clamped: above 4 counts as a frame style and below 0 as basic, so 9 becomes
  // kFrame and -3 becomes kBasic.
  if (kind > kSegment) kind = kFrame;
  if (kind < kBasic) kind = kBasic;
  std::shared_ptr<PuzzleModelStyle> model;
  std::shared_ptr<DIYPuzzleMangerController> controller;
  switch (kind) {
    case kBasic:
      model = PuzzleModelStyle::create<PuzzleModelStyle>(photoNum, store, singel);
      break;
    case kFrame:
      model = PuzzleModelStyle::create<PuzzleModelStyleDIYBase>(photoNum, store, singel);
      break;
    case kResource: {
      auto resource = PuzzleModelStyle::create<PuzzleModelStyleDIYResource>(photoNum, store, singel);
      // Resource papers are loaded by name through DIYFileManager.
      resource->setPaperLoader([](const std::string& name) { return DIYFileManager::getLoadPaperImageByName(name); });
      model = resource;
      break;
    }
    case kWaterfall:
      model = PuzzleModelStyle::create<PuzzleModelStyleSplite>(photoNum, store, singel);
      break;
    case kSegment:
      // One photo in seven strips, whatever the caller counts.
      model = PuzzleModelStyle::create<PuzzleModelStyleSegment>(7, store, true);
      break;
  }
  // A segment style always has seven cells; only the waterfall passes true to the controller.
  const int cells = kind == kSegment ? 7 : photoNum;
  controller = std::make_shared<DIYPuzzleMangerController>(cells, kind == kWaterfall);
  controller->setStyleControl(model);
  // The controller is handed the model, and the model keeps a plain pointer back to the
  // controller.
  model->setController(controller.get());
  model->setColorResolver([](int code) { return QVCollageFactorySettings::getColor(code); });
  // Base info is set after the colour resolver and before the arrays that differ by kind.
  setBaseInfoForFromAndSingel(*model, *style, singel);
  switch (kind) {
    case kBasic:
    case kWaterfall:
    case kSegment:
      model->setColorArray(ints((*style)["paperColor"]));
      break;
    case kFrame:
    case kResource: {
      // The downcasts lean on the first switch: kFrame created a PuzzleModelStyleDIYBase and
      // kResource a PuzzleModelStyleDIYResource.
      auto& framed = static_cast<PuzzleModelStyleDIYBase&>(*model);
      framed.setDefaultFrameArray(names((*style)["Frames"]));
      framed.setStyleFrameArray(names((*style)["mainFrames"]));
      framed.setPaperFilterId(int((*style)["paperFilterId"].toInt()));
      if (kind == kResource)
        static_cast<PuzzleModelStyleDIYResource&>(*model).setPaperArray(names((*style)["papers"]));
      break;
    }
  }
  return controller;
}
