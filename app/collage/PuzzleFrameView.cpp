/*
 * Shows a collage surface's paper and frame on a FrameView. The constructor builds a clipping
 * container holding an image view: photo paper goes into that image view, a gradient is inserted
 * as the bottom subview, and a plain colour is the view's own background. The add methods record
 * the kind they applied in paperStyle_ and frameStyle_. removeBackGround and removeFrame later
 * read those fields to choose what to take down, so each removal follows the kind stored by the
 * last add.
 */
#include "app/collage/PuzzleFrameView.h"

#include <cmath>

#include "app/collage/QVPuzzleQueue.h"
#include "app/engine/looks/FilterFactory.h"
#include "app/engine/offline/CPUImageFilter.h"
#include "app/frame/DIYUIImageUtils.h"
#include "platform/foundation/RunLoop.h"

PuzzleFrameView::PuzzleFrameView(const kit::Rect& frame) : FrameView(frame) {
  imageFrameView_ = std::make_shared<kit::View>(frame);
  imageFrameView_->setBackgroundColor(kit::Color::clear());
  imageFrameView_->setClipsToBounds(true);
  imageView_ = std::make_shared<kit::ImageView>(kit::Rect());
  imageFrameView_->addSubview(imageView_);
  addSubview(imageFrameView_);
  setClipsToBounds(true);
}

// The gradient is held weakly, so it is taken down only if the view tree still keeps it.
PuzzleFrameView::~PuzzleFrameView() {
  if (auto gradient = colorView_.lock()) gradient->removeFromSuperview();
  imageView_->setImage({});
}

void PuzzleFrameView::addFrameForViewFrameAndEdgeInset(const ShufflePhotoFramePtr& frame,
                                                       const kit::Rect& photoFrame,
                                                       const kit::EdgeInsets& insets) {
  if (!frame) return;
  // The kind is stored before drawing so that removeFrame can undo it later; other kinds are
  // stored too but add nothing.
  frameStyle_ = frame->frame_tyle();
  if (frameStyle_ == ShufflePhotoFrame::kBorder) addSysFrame(*frame);
  else if (frameStyle_ == ShufflePhotoFrame::kImage)
    addBorderFrameForViewFrameAndEdgeInset(frame->frameName(), photoFrame, insets);
}

void PuzzleFrameView::addFrameForView(const ShufflePhotoFramePtr& frame, const kit::View* view) {
  if (!frame) return;
  frameStyle_ = frame->frame_tyle();
  if (frameStyle_ == ShufflePhotoFrame::kBorder) addSysFrame(*frame);
  else if (frameStyle_ == ShufflePhotoFrame::kImage) addBorderFrameForView(frame->frameName(), view);
}

void PuzzleFrameView::addSysFrame(const ShufflePhotoFrame& frame) {
  setBorderWidth(frame.frame_width());
  setBorderColor(frame.frame_color().value_or(kit::Color::clear()));
}

void PuzzleFrameView::removeSysFrame() {
  setCornerRadius(0);
  setBorderWidth(0);
  setBorderColor(kit::Color::clear());
}

void PuzzleFrameView::removeFrame() {
  if (frameStyle_ == ShufflePhotoFrame::kBorder) removeSysFrame();
  else if (frameStyle_ == ShufflePhotoFrame::kImage) removeFrameView();
}

void PuzzleFrameView::addbackGround(const ShuffleStylePaperPtr& paper) {
  if (!paper) {
    removeBackGround();
    return;
  }
  paperStyle_ = paper->paper_tyle();
  switch (paperStyle_) {
    case ShuffleStylePaper::kColor:
      removeBackGround();
      addColorPaper(*paper);
      break;
    case ShuffleStylePaper::kGradient:
      removeBackGround();
      addDIYPaper(*paper);
      break;
    case ShuffleStylePaper::kImage:
      addPhotoPaper(paper);
      break;
    default:
      break;
  }
}

void PuzzleFrameView::addColorPaper(const ShuffleStylePaper& paper) {
  setBackgroundColor(paper.paper_color().value_or(kit::Color::clear()));
}

void PuzzleFrameView::addDIYPaper(const ShuffleStylePaper& paper) {
  auto gradient = std::make_shared<GradientColorView>(bounds());
  gradient->setUserInteractionEnabled(false);
  // Index 0 puts the gradient beneath the photo container and any frame.
  insertSubview(gradient, 0);
  gradient->setStartingColor(paper.start_color().value_or(kit::Color::white()));
  gradient->setEndingColor(paper.end_color().value_or(kit::Color::black()));
  // Type 1 runs left to right; paper colours that are missing fall back to white and black.
  gradient->setGradientType(1);
  colorView_ = gradient;
}

void PuzzleFrameView::addPhotoPaper(const ShuffleStylePaperPtr& paper) {
  if (paper->paper_filterId() != 0) addPhotoPaperFilter(paper);
  else addPhotoPaperNoFilter(*paper);
}

void PuzzleFrameView::addPhotoPaperNoFilter(const ShuffleStylePaper& paper) {
  imageFrameView_->setFrame(bounds());
  const kit::Size rs = paper.resultsize();
  // Centres an image view of the paper's result size in the bounds, and the clipping container
  // cuts any overhang: bounds 320 wide with a result 400 wide give x = -40.
  imageView_->setFrame({(bounds().width() - rs.width) / 2, (bounds().height() - rs.height) / 2, rs.width,
                        rs.height});
  imageView_->setImage(paper.paper_image());
}

void PuzzleFrameView::addPhotoPaperFilter(const ShuffleStylePaperPtr& paper) {
  const kit::Image image = paper->paper_image();
  imageView_->setFrame(bounds());
  imageFrameView_->setFrame(bounds());
  // A paper without a picture (or one of no width) shows nothing and filters nothing.
  if (image.isEmpty() || image.size().width <= 0) return;
  const kit::Size is = image.size();
  // A picture 800x1200 with result 400x600 on bounds 320x480 gives s = 1, a crop of 640x960 at
  // offset (80, 120), then a scale by s/2 = 0.5 to 320x480.
  const double s = 2 * paper->resultsize().width / is.width;
  if (!(s > 0)) return;
  const double W = bounds().width(), H = bounds().height();
  const double cw = 2 * W / s, ch = 2 * H / s;
  const kit::Point offset{(is.width - cw) / 2, (is.height - ch) / 2};
  const int filterId = paper->paper_filterId();
  auto target = imageView_;
  // Cropping, scaling and filtering run on the resource queue, and the image view, captured by
  // shared pointer, gets the result on the main queue. When no filter exists for the id, or a step
  // yields nothing, the image view keeps its current image.
  QVPuzzleQueue::ResourceAddTask([target, image, offset, cw, ch, s, filterId] {
    kit::Image piece = DIYUIImageUtils::renderImageFromImageAndSizeAndOffset(image, {cw, ch}, offset);
    if (piece.isEmpty()) return;
    if (std::fabs(s / 2 - 1) > 1e-9) piece = DIYUIImageUtils::ScaleImageAndScale(piece, s / 2);
    auto filter = FilterFactory::createCPUFilter(filterId);
    kit::Image filtered = filter ? filter->processImageInstantly(piece) : kit::Image();
    if (filtered.isEmpty()) return;
    kit::MainQueue::async([target, filtered] { target->setImage(filtered); });
  });
}

void PuzzleFrameView::removeBackGround() {
  switch (paperStyle_) {
    case ShuffleStylePaper::kColor:
      removeColorPaper();
      break;
    case ShuffleStylePaper::kGradient:
      removeDIYPaper();
      break;
    case ShuffleStylePaper::kImage:
      removePhotoPaper();
      break;
    default:
      break;
  }
}

void PuzzleFrameView::removeColorPaper() {
  if (auto gradient = colorView_.lock()) gradient->removeFromSuperview();
  colorView_.reset();
}

void PuzzleFrameView::removeDIYPaper() { setBackgroundColor(kit::Color::clear()); }

void PuzzleFrameView::removePhotoPaper() { imageView_->setImage({}); }
