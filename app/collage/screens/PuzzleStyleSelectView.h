// The style chooser: a full-screen horizontal pager with one page per style of the
// editor's style list. Each page shows the collage in that style, shrunk to three
// quarters, with the style's name under it; a tap on a page whose preview has arrived
// chooses that style. Pages are emptied whenever the chooser closes, so previews live
// only while it is shown; a preview view belongs to its style and a page only shows it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

namespace kit {
class ActivityIndicator;
class ImageView;
}  // namespace kit
class QVLabel;

// What the chooser asks of the editor.
class PuzzleStyleSelectDelegate {
 public:
  using DisplayCallback = std::function<void(const std::shared_ptr<kit::View>& view)>;
  virtual ~PuzzleStyleSelectDelegate() = default;
  // A style index was chosen.
  virtual void pageSelect(int styleIndex) = 0;
  // Delivers the preview view of a style index; the callback may come from any thread.
  virtual void getDisplayImageWithCallback(int styleIndex, DisplayCallback callback) = 0;
  virtual std::string getDisplayNameByIndex(int styleIndex) = 0;
};

// One page; its tag is its style index.
class PuzzzleStyleItemView : public kit::View {
 public:
  static constexpr double kScale = 0.75;

  explicit PuzzzleStyleItemView(const kit::Rect& frame);
  ~PuzzzleStyleItemView() override;

  // The page scale: 0.75, then (in the scaled space) down by getScaleTransFormTy().
  static kit::AffineTransform getScaleTransForm();
  // (screen height - 54) * -0.125 + 54: 0.75 on a 480-point screen, -10.25 on 568.
  static double getScaleTransFormTy();

  // With a view: shows it. Without: only spins.
  void loadDefaultViewwithImageView(const std::shared_ptr<kit::View>& view);
  // With a view: shows it. Without: spins and asks the delegate for the preview.
  void loadViewwithImageView(const std::shared_ptr<kit::View>& view);
  void addDisplayView(const std::shared_ptr<kit::View>& view);
  void addDisplayViewAndScale(const std::shared_ptr<kit::View>& view);
  // Empties the page; a preview arriving later is dropped.
  void removeImage();
  void showName();
  // Tells the delegate, unless the preview is still loading.
  void pageSelect();

  void setDelegate(PuzzleStyleSelectDelegate* delegate) { delegate_ = delegate; }
  const std::shared_ptr<kit::View>& displayView() const { return displayView_; }
  bool isLoading() const;
  bool hasRemove() const { return hasRemove_; }
  QVLabel* styleName() const { return styleName_.get(); }
  kit::View* colorView() const { return colorView_.get(); }
  kit::ActivityIndicator* indicator() const { return indicator_.get(); }

 private:
  void startSpinning();
  void stopSpinning();

  std::shared_ptr<kit::View> showView_;
  std::shared_ptr<kit::View> colorView_;
  std::shared_ptr<QVLabel> styleName_;
  std::shared_ptr<kit::ActivityIndicator> indicator_;
  bool hasRemove_ = false;
  PuzzleStyleSelectDelegate* delegate_ = nullptr;
  std::shared_ptr<kit::View> displayView_;
};

class PuzzleStyleSelectView : public kit::View, public kit::ScrollViewDelegate {
 public:
  static constexpr double kItemWidth = 320;

  PuzzleStyleSelectView(const kit::Rect& frame, int pageNum);
  ~PuzzleStyleSelectView() override;

  void setDelegate(PuzzleStyleSelectDelegate* delegate) { delegate_ = delegate; }
  static double getItemWidth() { return kItemWidth; }

  // Rebuild every page; the current one shows `view`, the others only spin.
  void loadDeafultWithImageViewAndDeaultIndex(int pageNum, const std::shared_ptr<kit::View>& view, int index);
  // Rebuild every page; the others ask for their previews.
  void dataReloadWithPageNumWithImageViewAndDeaultIndex(int pageNum, const std::shared_ptr<kit::View>& view,
                                                        int index);
  // Keep the pages, go to `index` and refill every page.
  void dataReloadWithPageIndexWithImageView(int index, const std::shared_ptr<kit::View>& view);
  // Page control and offset to `page` at once.
  void changeToCurruntPag(int page);
  void showPageView(bool show);
  void showName();
  void remoAllImges();
  // Chooses the current page as if it were tapped.
  void hideSelectView();

  // The content offset that shows page `page`.
  double offsetOfPage(int page) const;
  // The page control's page for a content offset.
  int pageAtOffset(double offsetX) const;

  double leftPage() const { return leftPage_; }
  kit::ScrollView* scrolView() const { return scrolView_.get(); }
  kit::PageControl* pageControl() const { return pageControl_.get(); }
  QVLabel* topLabel() const { return topLabel_.get(); }
  PuzzzleStyleItemView* page(int index) const;
  int pageCount() const { return int(pages_.size()); }

  void scrollViewDidScroll(kit::ScrollView& scrollView) override;

 private:
  void rebuildPages(int pageNum, const std::shared_ptr<kit::View>& view, int index, bool requestPreviews);
  void pageChanged();

  PuzzleStyleSelectDelegate* delegate_ = nullptr;
  double leftPage_ = 0, width_ = 0, height_ = 0;
  std::shared_ptr<kit::ScrollView> scrolView_;
  std::shared_ptr<kit::PageControl> pageControl_;
  std::shared_ptr<QVLabel> topLabel_;
  std::vector<std::shared_ptr<PuzzzleStyleItemView>> pages_;
};
