// A view that lays a collage frame image over its content. The frame is measured in
// advance (getBorderFrame...) so a cell can make room for it, built on the collage
// resource queue and put up on the main queue. Base of the canvas paper view.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

class FrameView : public kit::View {
 public:
  explicit FrameView(const kit::Rect& frame = {});
  ~FrameView() override;

  // Also remembers the frame (orgRect) and its centre, and fits the frame image view.
  void setFrame(const kit::Rect& frame) override;

  // Fits `rect` (kept centred) to the whole-tile size of the named frame at half scale
  // and answers the frame's shadow insets in `insets`. An axis on which the frame does
  // not fit at all keeps its size.
  static void getBorderFrameForViewFrameAndEdgeInset(const std::string& name, kit::Rect* rect,
                                                     kit::EdgeInsets* insets);
  // Shows the named frame for the rectangle's size; the view's frame becomes
  // (0, 0, size) once it is up. The insets are not used.
  void addBorderFrameForViewFrameAndEdgeInset(const std::string& name, const kit::Rect& rect,
                                              const kit::EdgeInsets& insets);
  // Shows the named frame for the size of orgRect over the view's bounds.
  void addBorderFrameForView(const std::string& name, const kit::View* view);
  void bringFrameViewToFront();
  // Takes the image frame away and puts the view back at orgRect around frameCenter.
  virtual void removeFrame();

  const kit::Rect& orgRect() const { return orgRect_; }
  kit::Point frameCenter() const { return frameCenter_; }
  const std::shared_ptr<kit::ImageView>& frameView() const { return frameView_; }

 protected:
  // Takes the image frame view out and drops its image.
  void removeFrameView();

 private:
  void showFrame(const std::string& name, kit::Size size, bool moveView);

  kit::Rect orgRect_;
  std::shared_ptr<kit::ImageView> frameView_;
  kit::Point frameCenter_;
};
