/*
 * The header and tailer pull views and the table that drives them. The table is its own scroll
 * delegate: while a drag lasts, scrollViewDidScroll sets the visible view's phase text; on
 * release, scrollViewDidEndDragging picks the header or the tailer by the offset and calls
 * startPullLoading, which counts the load, widens the inset and hands off to doStartLoad.
 * stopPullLoading animates the inset back and schedules stopHeaderLoadingComplete 0.3 s later.
 * isDragHeader_ chooses the active view in all of these calls, so it has to name the same side
 * from the start of a load to its completion.
 */
#include "app/frame/QVPullRefreshTableView.h"

#include <algorithm>
#include <cmath>

#include "app/frame/QVImageView.h"
#include "app/frame/QVLabel.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/ViewAnimation.h"

namespace {
constexpr double kPullViewWidth = 320;
// The arrow and the spinner share this point, so the spinner turns up where the arrow was.
const kit::Point kArrowCentre{36, 26};
const kit::Size kArrowSize{18, 28};
// The tailer sits this far into the last row's bottom edge.
constexpr double kTailerOverlap = 6;
}  // namespace

// ---------------------------------------------------------------- pull view

QVPullView::QVPullView(const kit::Rect& frame) : kit::View(frame) {
  // The label spans the whole 320 x 52 view, so its text is laid out across the full width.
  label_ = std::make_shared<QVLabel>(kit::Rect(0, 0, kPullViewWidth, kHeight));
  label_->setLabelStyle(kLabelStyle);
  label_->setLabelAlignment(1);
  addSubview(label_);

  arrow_ = std::make_shared<QVImageView>(kit::Rect({}, kArrowSize));
  arrow_->setImageName(kArrowImage);
  arrow_->setCenter(kArrowCentre);
  addSubview(arrow_);

  spinner_ = std::make_shared<kit::ActivityIndicator>(kit::ActivityIndicator::Style::White);
  spinner_->setCenter(kArrowCentre);
  spinner_->setHidesWhenStopped(true);
  // Read again in startLoading, so the spinner follows the label's colour at the time a load
  // starts.
  spinner_->setColor(label_->textColor());
  addSubview(spinner_);
}

void QVPullView::pointArrowDown() {
  kit::AffineTransform t = kit::AffineTransform::rotation(M_PI);
  // Setting ty on the turned transform shifts the arrow 3 points up without composing a second
  // transform.
  t.ty = -3;
  arrow_->setTransform(t);
}

void QVPullView::pointArrowUp() { arrow_->setTransform(kit::AffineTransform::translation(0, 7)); }

void QVPullView::setIsHeader(bool header) {
  isHeader_ = header;
  if (header) {
    pointArrowDown();
    return;
  }
  // A tailer keeps only the spinner, centred in its bounds: for the 320 x 52 frame that is (160,
  // 26).
  label_->removeFromSuperview();
  arrow_->removeFromSuperview();
  spinner_->setCenter(bounds().center());
}

// On a tailer the text still goes to its detached label and the arrow is left alone.
void QVPullView::setPhase(int phase) {
  switch (phase) {
    case 0:
      label_->setText(pullText);
      if (isHeader_) pointArrowDown();
      break;
    case 1:
      label_->setText(releaseText);
      if (isHeader_) pointArrowUp();
      break;
    case 2: break;
    default: KIT_LOGE("setLabel param error!"); break;
  }
}

void QVPullView::startLoading() {
  label_->setText(loadingText);
  // The arrow stays hidden until stopLoadingComplete; stopLoading only resets its transform.
  arrow_->setHidden(true);
  spinner_->setColor(label_->textColor());
  spinner_->startAnimating();
}

void QVPullView::stopLoading() { arrow_->setTransform(kit::AffineTransform::identity()); }

void QVPullView::stopLoadingComplete() {
  label_->setText(pullText);
  arrow_->setHidden(false);
  spinner_->stopAnimating();
  // Clears the flag that startPullLoading set; until here the table's isLoading() stays true and
  // new drags are ignored.
  isLoading_ = false;
}

// ---------------------------------------------------------------- table

QVPullRefreshTableView::QVPullRefreshTableView(const kit::Rect& frame) : kit::TableView(frame) {
  // Being its own delegate is what routes the scroll callbacks below to this table.
  setTableDelegate(this);
  setSectionHeaderHeight(0);  // the rows start right under the header
  // Pulls past the ends need a bounce even when the rows fill less than the table.
  setAlwaysBounceVertical(true);

  // Both views start with a top at y = −46 and a height of 52, so they reach 6 points into the
  // rows; the header keeps this frame, the tailer is moved by placeTailer.
  const kit::Rect pullFrame(0, -kPullDistance, kPullViewWidth, QVPullView::kHeight);
  header_ = std::make_shared<QVPullView>(pullFrame);
  header_->pullText = "下拉可以更新...";
  header_->releaseText = "释放立即刷新...";
  header_->loadingText = "加载中...";
  header_->setIsHeader(true);
  header_->setPhase(0);
  addSubview(header_);

  tailer_ = std::make_shared<QVPullView>(pullFrame);
  tailer_->pullText = "Pull to refresh...";
  tailer_->releaseText = "Release to refresh...";
  tailer_->loadingText = "Loading...";
  tailer_->setIsHeader(false);
  addSubview(tailer_);
}

// Drops the timers registered with this table as owner, the doStartLoad one and stopCall_, so none
// of them runs after the table is gone.
QVPullRefreshTableView::~QVPullRefreshTableView() { kit::RunLoop::main().cancelAll(this); }

bool QVPullRefreshTableView::isLoading() const { return header_->isLoading() || tailer_->isLoading(); }

void QVPullRefreshTableView::setHeaderEnabled(bool enabled) {
  headerEnabled_ = enabled;
  header_->setHidden(!enabled);
}

void QVPullRefreshTableView::setTailerEnabled(bool enabled) {
  tailerEnabled_ = enabled;
  tailer_->setHidden(!enabled);
}

void QVPullRefreshTableView::placeTailer() {
  // With a content height of 600 the tailer spans y 594 to 646, just under the last row.
  tailer_->setFrame(kit::Rect(0, contentSize().height - kTailerOverlap, kPullViewWidth, QVPullView::kHeight));
}

void QVPullRefreshTableView::reloadData() {
  kit::TableView::reloadData();
  placeTailer();
}

void QVPullRefreshTableView::layoutSubviews() {
  kit::TableView::layoutSubviews();
  placeTailer();
}

void QVPullRefreshTableView::startHeaderLoading() {
  isDragHeader_ = true;
  startPullLoading();
}

void QVPullRefreshTableView::startPullLoading() {
  // The side is read once, so the count, the inset and doStartLoad all use the same one: header
  // loads count in downTimes_, tailer loads in upTimes_.
  const bool header = isDragHeader_;
  (header ? downTimes_ : upTimes_)++;
  QVPullView& view = active();
  view.setIsLoading(true);
  kit::ViewAnimation::animate(kAnimationDuration, [this, &view, header] {
    view.startLoading();
    kit::EdgeInsets insets;
    (header ? insets.top : insets.bottom) = kLoadingInset;
    setContentInset(insets);
  });
  doStartLoad(header);
}

void QVPullRefreshTableView::stopPullLoading() {
  // active() is read now, before stopHeaderLoadingComplete resets isDragHeader_.
  QVPullView& view = active();
  kit::ViewAnimation::animate(kAnimationDuration, [this, &view] {
    setContentInset({});
    view.stopLoading();
    // Not under a finger: the rows slide back into the range the insets leave.
    if (!isTracking()) {
      kit::Point off = contentOffset();
      // With the insets back to zero, an offset of y = −60 is clamped to the minimum and the rows
      // slide back up.
      kit::Point inside{off.x, std::clamp(off.y, minimumContentOffset().y, maximumContentOffset().y)};
      if (inside != off) setContentOffset(inside);
    }
  });
  auto& loop = kit::RunLoop::main();
  // A second stop within 0.3 s replaces the pending completion, so stopHeaderLoadingComplete runs
  // only once.
  loop.cancel(stopCall_);
  stopCall_ = loop.after(kAnimationDuration, [this] { stopHeaderLoadingComplete(); }, this);
}

void QVPullRefreshTableView::stopHeaderLoadingComplete() {
  // The other view was hidden when the load started; it comes back only if its side is enabled.
  QVPullView& other = isDragHeader_ ? *tailer_ : *header_;
  if (isDragHeader_ ? tailerEnabled_ : headerEnabled_) other.setHidden(false);
  active().stopLoadingComplete();
  // After this, active() names the tailer until a drag or startHeaderLoading picks the header
  // again.
  isDragHeader_ = false;
}

void QVPullRefreshTableView::doStartLoad(bool) {
  // The side flag is ignored: after 2 s the load stops itself, with the table as the timer's owner
  // so the destructor can cancel it.
  kit::RunLoop::main().after(kDefaultLoadDuration, [this] { stopPullLoading(); }, this);
}

void QVPullRefreshTableView::scrollViewWillBeginDragging(kit::ScrollView&) {
  // A drag that begins during a load leaves isDragging_ false, so scrollViewDidScroll ignores it.
  if (isLoading()) return;
  isDragging_ = true;
  pullStarted();
}

double QVPullRefreshTableView::tailerShift() const {
  // Rows shorter than the table: the tailer counts from the table's bottom, so that a
  // pull down never reads as a pull up.
  return std::max(0.0, bounds().height() - contentSize().height);
}

void QVPullRefreshTableView::scrollViewDidScroll(kit::ScrollView&) {
  if (!isDragging_) return;
  // With rows 600 high in a table 480 high (shift 0), the tailer starts to show once y > 594 − 480
  // = 114, and asks to be let go once y > 646 − 480 = 166.
  const double y = contentOffset().y, height = bounds().height() - tailerShift();
  kit::ViewAnimation::animate(kAnimationDuration, [&] {
    // The header is tested first; any offset above the top counts as a header pull.
    if (!header_->isHidden() && y < 0) {
      header_->setPhase(y < -kPullDistance ? 1 : 0);
      isDragHeader_ = true;
    } else if (!tailer_->isHidden() && y > tailer_->frame().minY() - height) {
      tailer_->setPhase(y > tailer_->frame().maxY() - height ? 1 : 0);
      isDragHeader_ = false;
    }
  });
}

void QVPullRefreshTableView::scrollViewDidEndDragging(kit::ScrollView&, bool) {
  if (isLoading()) return;
  isDragging_ = false;
  const double y = contentOffset().y, height = bounds().height() - tailerShift();
  // A header load needs the rows pulled at least 46 points down; the tailer needs its bottom edge
  // in view. These tests use the enabled flags, not visibility, and the other side is hidden for
  // the length of the load.
  if (!tailer_->isLoading() && headerEnabled_ && y <= -kPullDistance) {
    isDragHeader_ = true;
    startPullLoading();
    tailer_->setHidden(true);
  } else if (!header_->isLoading() && tailerEnabled_ && y >= tailer_->frame().maxY() - height) {
    isDragHeader_ = false;
    startPullLoading();
    header_->setHidden(true);
  } else {
    // A release short of either threshold goes to the pullCancelled hook.
    pullCancelled();
  }
}
