// A container that shows a mirrored, fading copy of its lowest part below itself (the
// reflection under the editors' icon buttons), and the icon-and-caption button whose
// caption sits in such a container so that it is mirrored with it.
#pragma once

#include <memory>
#include <string>

#include "app/frame/QVButton.h"
#include "app/frame/QVNotTouchView.h"
#include "platform/ui/ImageView.h"

class QVLabel;

class QVReflectionView : public QVNotTouchView {
 public:
  explicit QVReflectionView(const kit::Rect& frame = {});

  void setReflectionHeight(double height);
  double reflectionHeight() const { return reflectionHeight_; }
  void setReflectionOffset(double offset);
  double reflectionOffset() const { return reflectionOffset_; }
  void setReflectionAlpha(double alpha) { reflection_->setAlpha(alpha); }
  double reflectionAlpha() const { return reflection_->alpha(); }

  // Places the reflection under the bounds and renews its image.
  void layoutSubviews() override;
  void updateReflection();
  // The lowest reflection-height points of the view, upside down, opaque next to the
  // view's edge and fading out towards the far end; empty for an empty reflection.
  kit::Image reflectedImage();

  kit::ImageView* reflection() const { return reflection_.get(); }

 private:
  std::shared_ptr<kit::ImageView> reflection_;
  double reflectionHeight_ = 60;
  double reflectionOffset_ = 2;
};

class QVReflectionLabelButton : public QVButton {
 public:
  explicit QVReflectionLabelButton(const kit::Rect& frame = {});

  // 1: the face-select bar's caption; 2: the paint-mode buttons' caption. Styled once;
  // other values do nothing.
  void setStyle(int style);
  // Its own flag: dims the button and turns touches off without the control's disabled
  // state. Only a change does anything.
  void setEnabled(bool enabled) override;
  bool enabled() const { return enabled_; }
  void setLabelText(const std::string& text);
  std::string labelText() const;

  QVLabel* label() const { return label_.get(); }
  QVReflectionView* reflectionView() const { return reflection_.get(); }

 private:
  std::shared_ptr<QVLabel> label_;
  std::shared_ptr<QVReflectionView> reflection_;
  bool enabled_ = false;
};
