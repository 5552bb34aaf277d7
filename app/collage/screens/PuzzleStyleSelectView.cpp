/*
 * Builds the style pager. The pager owns a paging scroll view holding a row of 320-wide pages, one
 * per style, with a page control and a title above it. Each page starts with a patterned
 * placeholder and a spinner. It then either shows a view it is handed, or asks the delegate for a
 * preview, which is moved to the main queue before it is added and scaled. Scrolling keeps the
 * page control in step, and taps on a page or on the control go through the delegate or
 * offsetOfPage. removeImage sets hasRemove_ so that a preview arriving later is dropped.
 */
#include "app/collage/screens/PuzzleStyleSelectView.h"

#include <cmath>

#include "app/collage/DIYFileManager.h"
#include "app/frame/QVLabel.h"
#include "app/frame/QVSkinFactory.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Gestures.h"

using kit::Rect;

namespace {

// The toolbar's height. pageHeight() takes it off the screen, and getScaleTransFormTy() adds it
// back into the preview's shift.
constexpr double kBarHeight = 54;
constexpr int kNameStyle = 8;
constexpr int kTitleStyle = 29;

// Used for the pager's and the pages' height; a 480-point screen gives 426.
double pageHeight() { return QVSkinFactory::getFullScreenHeight() - kBarHeight; }

// The waiting placeholder: the "waitingcolor" tile repeated over the page.
class PatternView : public kit::View {
 public:
  // The tile is read once, when the view is made; if the image is missing, drawRect leaves the
  // view unpainted.
  explicit PatternView(const Rect& frame) : kit::View(frame), tile_(DIYBackPaper::getSysItemColorByName("waitingcolor@2x.png")) {}
  void drawRect(kit::GraphicsContext& context, const Rect&) override {
    if (!tile_.isEmpty()) context.fillPattern(tile_, bounds());
  }

 private:
  kit::Image tile_;
};

}  // namespace

// ---------------------------------------------------------------- one page

PuzzzleStyleItemView::PuzzzleStyleItemView(const Rect& frame) : kit::View(frame) {
  // The same size as the frame but at the origin: the frame's origin is the page's place in the
  // scroll content, and subviews need page-local coordinates.
  const Rect page(0, 0, frame.width(), frame.height());
  showView_ = std::make_shared<kit::View>(page);
  // Touches on the preview or the placeholder fall through to the page itself, where the tap
  // recognizer lives.
  showView_->setUserInteractionEnabled(false);
  addSubview(showView_);
  colorView_ = std::make_shared<PatternView>(page);
  // The placeholder takes the same transform as a scaled preview, so it covers the area the
  // preview will take.
  colorView_->setTransform(getScaleTransForm());
  showView_->addSubview(colorView_);

  // A fixed 320-wide strip, 60 points above the page's bottom edge.
  styleName_ = std::make_shared<QVLabel>(Rect(0, frame.height() - 60, 320, 48));
  styleName_->setLabelStyle(kNameStyle);
  styleName_->setLabelAlignment(1);
  // Stays hidden until showName(), even after addDisplayView has set its text.
  styleName_->setHidden(true);
  addSubview(styleName_);

  indicator_ = std::make_shared<kit::ActivityIndicator>(kit::ActivityIndicator::Style::WhiteLarge);
  // Because the spinner hides when stopped, isLoading() can rely on its running state alone.
  indicator_->setHidesWhenStopped(true);
  indicator_->setCenter({frame.width() / 2, frame.height() / 2});
  addSubview(indicator_);

  // Fires on Ended only, so a tap calls pageSelect() once.
  auto tap = std::make_shared<kit::TapGestureRecognizer>([this](kit::GestureRecognizer& g) {
    if (g.state() == kit::GestureState::Ended) pageSelect();
  });
  addGestureRecognizer(tap);
}

PuzzzleStyleItemView::~PuzzzleStyleItemView() = default;

kit::AffineTransform PuzzzleStyleItemView::getScaleTransForm() {
  return kit::AffineTransform::scale(kScale, kScale).translated(0, getScaleTransFormTy());
}

// The first term grows more negative as the screen gets taller, so taller screens shift the
// preview further up.
double PuzzzleStyleItemView::getScaleTransFormTy() { return pageHeight() * -0.125 + kBarHeight; }

// Loading means the spinner is running: it starts when no view is given and stops only in the
// preview callback or in removeImage().
bool PuzzzleStyleItemView::isLoading() const { return indicator_->isAnimating(); }

void PuzzzleStyleItemView::startSpinning() { indicator_->startAnimating(); }
void PuzzzleStyleItemView::stopSpinning() { indicator_->stopAnimating(); }

void PuzzzleStyleItemView::loadDefaultViewwithImageView(const std::shared_ptr<kit::View>& view) {
  // Clearing the flag re-arms a page that removeImage() emptied, so that it accepts what it shows
  // next.
  hasRemove_ = false;
  if (view)
    addDisplayView(view);
  else
    startSpinning();
}

void PuzzzleStyleItemView::loadViewwithImageView(const std::shared_ptr<kit::View>& view) {
  hasRemove_ = false;
  if (view) {
    addDisplayView(view);
    return;
  }
  startSpinning();
  // Without a delegate no request goes out, and the page keeps spinning.
  if (!delegate_) return;
  // Held weakly: a page dropped by a rebuild or by the pager closing is not kept alive by a
  // pending request; the lock then fails and the preview is discarded.
  std::weak_ptr<kit::View> weak = weak_from_this();
  delegate_->getDisplayImageWithCallback(tag(), [weak](const std::shared_ptr<kit::View>& preview) {
    // Arrives on the collage task queue.
    kit::MainQueue::async([weak, preview] {
      // weak_from_this() is typed as a View, so it is cast back to reach the page's members.
      auto page = std::static_pointer_cast<PuzzzleStyleItemView>(weak.lock());
      // The hasRemove_ check discards a preview that comes back after removeImage() emptied the
      // page.
      if (!page || page->hasRemove_ || !preview) return;
      page->stopSpinning();
      // Previews from the delegate arrive unscaled, so they get the page transform here; a view
      // handed in directly goes through addDisplayView() and keeps its own transform.
      page->addDisplayViewAndScale(preview);
    });
  });
}

void PuzzzleStyleItemView::addDisplayView(const std::shared_ptr<kit::View>& view) {
  displayView_ = view;
  showView_->addSubview(view);
  colorView_->setHidden(true);
  // The name is looked up by tag, which is the style index. Only the text is set here; the label
  // stays hidden.
  if (delegate_) styleName_->setText(delegate_->getDisplayNameByIndex(tag()));
}

void PuzzzleStyleItemView::addDisplayViewAndScale(const std::shared_ptr<kit::View>& view) {
  addDisplayView(view);
  view->setTransform(getScaleTransForm());
}

void PuzzzleStyleItemView::removeImage() {
  // Set before anything else, so that a preview callback still queued sees the page as emptied.
  hasRemove_ = true;
  stopSpinning();
  // Only while the page still shows it: the editor may have taken the canvas back.
  if (displayView_ && displayView_->superview() == showView_.get()) displayView_->removeFromSuperview();
  // Only the page's reference is dropped; the header says the view belongs to its style.
  displayView_.reset();
  // Puts the page back as the constructor built it: placeholder shown, and the name empty and
  // hidden.
  colorView_->setHidden(false);
  styleName_->setText("");
  styleName_->setHidden(true);
}

void PuzzzleStyleItemView::showName() { styleName_->setHidden(false); }

void PuzzzleStyleItemView::pageSelect() {
  // Taps are ignored while the preview is still loading, and when no delegate is set.
  if (isLoading() || !delegate_) return;
  delegate_->pageSelect(tag());
}

// ---------------------------------------------------------------- the pager

PuzzleStyleSelectView::PuzzleStyleSelectView(const Rect& frame, int pageNum) : kit::View(frame) {
  width_ = frame.width();
  // Side margin that centres a 320-wide page. A width of 400 gives (160 * 0.5) - 40 = 40, so page
  // 0 spans 40 to 360, centred at 200. In effect this is (width - 320) / 2.
  leftPage_ = (width_ - 240) * 0.5 - 40;
  height_ = pageHeight();

  scrolView_ = std::make_shared<kit::ScrollView>(Rect(0, 0, width_, height_));
  scrolView_->setPagingEnabled(true);
  scrolView_->setShowsHorizontalScrollIndicator(false);
  scrolView_->setShowsVerticalScrollIndicator(false);
  scrolView_->setBounces(true);
  // Slow deceleration, while paging snaps each drag to a page.
  scrolView_->setDecelerationRate(0.2);
  // Empty until rebuildPages() sets the real width.
  scrolView_->setContentSize({0, 0});
  // The destructor clears this, so the scroll view stops calling a pager that no longer exists.
  scrolView_->setDelegate(this);
  addSubview(scrolView_);

  pageControl_ = std::make_shared<kit::PageControl>(Rect(0, 0, width_, 40));
  // Centred horizontally, 16 points above the pager's bottom edge.
  pageControl_->setCenter({width_ / 2, frame.height() - 16});
  // A tap on the dots changes currentPage; pageChanged() then scrolls there with animation.
  pageControl_->addTarget(this, [this](kit::Control&, const kit::Event*) { pageChanged(); },
                          kit::ControlEventValueChanged);
  // Only the dot count is set here; the pages are built later by rebuildPages().
  pageControl_->setNumberOfPages(pageNum);
  addSubview(pageControl_);

  topLabel_ = std::make_shared<QVLabel>(Rect(80, 16, 160, 22));
  topLabel_->setLabelStyle(kTitleStyle);
  topLabel_->setLabelAlignment(1);
  topLabel_->setText(kit::Bundle::localizedString("选择一个风格"));
  addSubview(topLabel_);

  // The title and the dots start hidden; callers show them with showPageView(true).
  showPageView(false);
}

PuzzleStyleSelectView::~PuzzleStyleSelectView() { scrolView_->setDelegate(nullptr); }

PuzzzleStyleItemView* PuzzleStyleSelectView::page(int index) const {
  // Any index outside 0 to count - 1, negative included, gives nullptr.
  return index >= 0 && index < int(pages_.size()) ? pages_[size_t(index)].get() : nullptr;
}

double PuzzleStyleSelectView::offsetOfPage(int page) const {
  // The offset that puts the page's centre at the view's centre. With width 320 and leftPage_ 0,
  // page 2 gives 640 + 160 - 160 = 640. With width 400, page 1 gives 40 + 320 + 160 - 200 = 320.
  return leftPage_ + kItemWidth * page + kItemWidth / 2 - width_ / 2;
}

int PuzzleStyleSelectView::pageAtOffset(double offsetX) const {
  // Adding half a page rounds to the nearest page. With leftPage_ 0, offset 470 gives 630 / 320 =
  // 1.97, which becomes 1; offset 490 gives 2.03, which becomes 2.
  return int(std::trunc((offsetX - leftPage_ + kItemWidth / 2) / kItemWidth));
}

void PuzzleStyleSelectView::rebuildPages(int pageNum, const std::shared_ptr<kit::View>& view, int index,
                                         bool requestPreviews) {
  pageControl_->setNumberOfPages(pageNum);
  // Old pages are emptied and cut off from the delegate, so a late preview is dropped and a late
  // tap reaches nobody.
  for (auto& old : pages_) {
    old->removeImage();
    old->setDelegate(nullptr);
  }
  pages_.clear();
  // The subview list is copied first, because each removeFromSuperview() changes the list being
  // walked.
  for (const auto& sub : std::vector<kit::ViewPtr>(scrolView_->subviews())) sub->removeFromSuperview();
  for (int i = 0; i < pageNum; ++i) {
    // Page i sits at x = 320 * i + leftPage_ and fills the pager's height.
    auto page = std::make_shared<PuzzzleStyleItemView>(Rect(kItemWidth * i + leftPage_, 0, kItemWidth, height_));
    page->setDelegate(delegate_);
    // The tag is the style index used in every delegate call.
    page->setTag(i);
    scrolView_->addSubview(page);
    pages_.push_back(page);
  }
  // Filled once all pages stand, so that a page's request finds its neighbours built.
  for (int i = 0; i < pageNum; ++i) {
    // Only page `index` gets the view it was handed; every other page gets null and spins.
    const std::shared_ptr<kit::View> shown = i == index ? view : nullptr;
    if (requestPreviews)
      pages_[size_t(i)]->loadViewwithImageView(shown);
    else
      pages_[size_t(i)]->loadDefaultViewwithImageView(shown);
  }
  // All pages plus a margin on each side: 5 pages at width 400 give 1600 + 80 = 1680.
  scrolView_->setContentSize({kItemWidth * pageNum + 2 * leftPage_, height_});
  // Jumps without animation, and sets the dots to match.
  changeToCurruntPag(index);
}

void PuzzleStyleSelectView::loadDeafultWithImageViewAndDeaultIndex(int pageNum, const std::shared_ptr<kit::View>& view,
                                                                   int index) {
  rebuildPages(pageNum, view, index, false);
}

void PuzzleStyleSelectView::dataReloadWithPageNumWithImageViewAndDeaultIndex(int pageNum,
                                                                             const std::shared_ptr<kit::View>& view,
                                                                             int index) {
  rebuildPages(pageNum, view, index, true);
}

void PuzzleStyleSelectView::dataReloadWithPageIndexWithImageView(int index, const std::shared_ptr<kit::View>& view) {
  changeToCurruntPag(index);
  // The pages are reused; each one except page `index` spins again and asks for its preview.
  for (auto& page : pages_) page->loadViewwithImageView(page->tag() == index ? view : nullptr);
}

void PuzzleStyleSelectView::changeToCurruntPag(int page) {
  // Unlike pageChanged(), this does not animate.
  pageControl_->setCurrentPage(page);
  scrolView_->setContentOffset({offsetOfPage(page), 0});
}

void PuzzleStyleSelectView::pageChanged() {
  // Animated, because it follows a tap on the dots.
  scrolView_->setContentOffset({offsetOfPage(pageControl_->currentPage()), 0}, true);
}

void PuzzleStyleSelectView::showPageView(bool show) {
  pageControl_->setHidden(!show);
  topLabel_->setHidden(!show);
}

void PuzzleStyleSelectView::showName() {
  // The name labels stay hidden until this is called, even after their text is set.
  for (auto& page : pages_) page->showName();
}

void PuzzleStyleSelectView::remoAllImges() {
  for (auto& page : pages_) page->removeImage();
}

void PuzzleStyleSelectView::hideSelectView() {
  // Goes through the page's own pageSelect(), so a page that is still loading is ignored. If no
  // page has the current tag, nothing happens.
  for (auto& page : pages_)
    if (page->tag() == pageControl_->currentPage()) {
      page->pageSelect();
      return;
    }
}

void PuzzleStyleSelectView::scrollViewDidScroll(kit::ScrollView& scrollView) {
  // Called on every scroll, so the dot follows the finger before paging settles.
  pageControl_->setCurrentPage(pageAtOffset(scrollView.contentOffset().x));
}
