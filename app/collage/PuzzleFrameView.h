// The view that carries a collage surface's paper and frame: a plain colour, a
// two-colour gradient or a photo (cut to the view and filtered when the paper asks for
// a filter) behind, and a layer border or an image frame on top. The canvases and the
// frame view of every cell are instances of it.
#pragma once

#include <memory>

#include "app/collage/FrameView.h"
#include "app/collage/GradientColorView.h"
#include "app/collage/ShufflePhotoFrame.h"
#include "app/collage/ShuffleStylePaper.h"
#include "platform/ui/ImageView.h"

class PuzzleFrameView : public FrameView {
 public:
  explicit PuzzleFrameView(const kit::Rect& frame = {});
  ~PuzzleFrameView() override;

  // Null does nothing. Kind 0 sets the layer border, kind 1 shows the image frame (for
  // `photoFrame`'s size, or for the view); other kinds add nothing.
  void addFrameForViewFrameAndEdgeInset(const ShufflePhotoFramePtr& frame, const kit::Rect& photoFrame,
                                        const kit::EdgeInsets& insets);
  void addFrameForView(const ShufflePhotoFramePtr& frame, const kit::View* view);
  void addSysFrame(const ShufflePhotoFrame& frame);
  void removeSysFrame();
  // Removes what the last added frame kind put up (the border or the image frame).
  void removeFrame() override;

  // Null removes the paper of the stored kind; otherwise shows the paper by its kind.
  void addbackGround(const ShuffleStylePaperPtr& paper);
  void addColorPaper(const ShuffleStylePaper& paper);
  void addDIYPaper(const ShuffleStylePaper& paper);
  void addPhotoPaper(const ShuffleStylePaperPtr& paper);
  void addPhotoPaperNoFilter(const ShuffleStylePaper& paper);
  void addPhotoPaperFilter(const ShuffleStylePaperPtr& paper);
  void removeBackGround();
  void removeColorPaper();
  void removeDIYPaper();
  void removePhotoPaper();

  int frameStyle() const { return frameStyle_; }
  int paperStyle() const { return paperStyle_; }
  const std::shared_ptr<kit::View>& imageFrameView() const { return imageFrameView_; }
  const std::shared_ptr<kit::ImageView>& imageView() const { return imageView_; }
  GradientColorView* colorView() const { return colorView_.lock().get(); }

 private:
  int frameStyle_ = 0;
  int paperStyle_ = 0;
  std::shared_ptr<kit::View> imageFrameView_;
  std::shared_ptr<kit::ImageView> imageView_;
  std::weak_ptr<GradientColorView> colorView_;  // held by the view tree
};
