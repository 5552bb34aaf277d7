// The collage editor's bottom bar: cancel, style, shuffle, filter and OK. Presses reach
// the delegate with the pressed button; a disabled button reports nothing. The style and
// filter buttons have a highlight switch that shows them pressed while their mode is on.
// Touches on the bar stop here, so they never reach the canvas behind it.
#pragma once

#include <memory>

#include "app/frame/QVImageView.h"

class QVButton;

class QVPuzzleToolbarDelegate {
 public:
  virtual ~QVPuzzleToolbarDelegate() = default;
  virtual void btnCancelPressed(QVButton& sender) = 0;
  virtual void btnStylePressed(QVButton& sender) = 0;
  virtual void btnShufflePressed(QVButton& sender) = 0;
  virtual void btnFilterPressed(QVButton& sender) = 0;
  virtual void btnOkPressed(QVButton& sender) = 0;
};

class QVPuzzleToolbar : public QVImageView {
 public:
  enum Tag { kCancel = 0, kStyle = 1, kShuffle = 2, kFilter = 3, kOk = 4 };

  // The editor puts it at (0, screen height - 54, 320, 54).
  explicit QVPuzzleToolbar(const kit::Rect& frame);

  void setDelegate(QVPuzzleToolbarDelegate* delegate) { delegate_ = delegate; }
  QVPuzzleToolbarDelegate* delegate() const { return delegate_; }

  // On: both the normal and the pressed state show the pressed picture.
  void setStyleButtonHighlight(bool on);
  void setFilterButtonHighlight(bool on);
  bool styleButtonHighlight() const { return styleHighlight_; }
  bool filterButtonHighlight() const { return filterHighlight_; }

  // Maps a button's tag to the delegate; other tags do nothing.
  void buttonPressed(QVButton& sender);

  QVButton* btnCancel() const { return btnCancel_.get(); }
  QVButton* btnStyle() const { return btnStyle_.get(); }
  QVButton* btnShuffle() const { return btnShuffle_.get(); }
  QVButton* btnFilter() const { return btnFilter_.get(); }
  QVButton* btnOk() const { return btnOk_.get(); }

  void touchesBegan(const kit::TouchList&, const kit::Event&) override {}
  void touchesEnded(const kit::TouchList&, const kit::Event&) override {}

 private:
  void loadSubviews();
  static void setHighlight(QVButton& button, const char* stem, bool on);

  QVPuzzleToolbarDelegate* delegate_ = nullptr;
  bool styleHighlight_ = false, filterHighlight_ = false;
  std::shared_ptr<QVButton> btnCancel_, btnStyle_, btnShuffle_, btnFilter_, btnOk_;
};
