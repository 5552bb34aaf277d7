/*
 * Builds a paging scroll view of welcome pictures with a dot indicator, picks the pictures from a
 * fixed table by whether the program was updated, and ends when the user settles on the empty page
 * past the last picture. Scrolling keeps the dots in step with the offset and hides them near the
 * end, while tapping the dots animates the offset to the chosen page. Ending happens once: ending_
 * blocks later calls, the time shown is recorded, and the page fades out or leaves at once before
 * its delegate is told.
 */
#include "app/settings/pages/QVWelcomePage.h"

#include <cmath>

#include "app/base/QVDevice.h"
#include "app/base/QVSettingManager.h"
#include "app/base/Recorder.h"
#include "app/base/Statistics.h"
#include "app/base/UIImageUtils.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ViewAnimation.h"

namespace {
constexpr double kPictureWidth = 320;
constexpr double kPictureHeight = 568;
const kit::Rect kCaptionFrame{0, 418, 320, 75};
constexpr int kChineseLanguage = 2;
}  // namespace

// Indexed by the numbers pageEntries returns; each row pairs a picture with its caption image.
const std::vector<QVWelcomePage::Entry>& QVWelcomePage::pageTable() {
  static const std::vector<Entry> table = {
      {"bootStart0.jpg", "label_0_en.jpg"}, {"bootStart1.jpg", "label_1_en.jpg"},
      {"bootStart2.jpg", "label_2_en.jpg"}, {"bootStart3.jpg", "label_3_en.jpg"},
      {"bootStart4.jpg", "label_4_en.jpg"}, {"bootStart5.jpg", "label_5_en.jpg"},
      {"bootStart6.jpg", "label_6_en.jpg"}, {"bootStart7.jpg", "label_7_en.jpg"},
  };
  return table;
}

std::vector<int> QVWelcomePage::pageEntries(bool updated) {
  if (updated) return {0, 6, 7};
  return {0, 1, 2, 3, 4, 5};
}

QVWelcomePage::QVWelcomePage(const kit::Rect& frame) : kit::View(frame) {
  setBackgroundColor(kit::Color::clear());
  const double W = frame.width(), H = frame.height();

  scrollView_ = std::make_shared<kit::ScrollView>(kit::Rect(0, 0, W, H));
  scrollView_->setPagingEnabled(true);
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setShowsVerticalScrollIndicator(false);
  scrollView_->setBounces(false);
  scrollView_->setDelegate(this);
  addSubview(scrollView_);

  pageControl_ = std::make_shared<kit::PageControl>(kit::Rect(0, 0, W, 40));
  // The dots sit 16 above the lower edge of a 480-high area centred in the view: with H 568, y =
  // 568 - 44 - 16 = 508.
  pageControl_->setCenter({W / 2, H - (H - 480) / 2 - 16});
  pageControl_->addTarget(this, [this](kit::Control&, const kit::Event*) { pageChanged(); },
                          kit::ControlEventValueChanged);
  addSubview(pageControl_);

  loadPages();
}

QVWelcomePage::~QVWelcomePage() {
  if (scrollView_) scrollView_->setDelegate(nullptr);
}

void QVWelcomePage::loadPages() {
  const double W = bounds().width(), H = bounds().height();
  const auto entries = pageEntries(QVSettingManager::get(setting::kUpdate));
  pagesCount_ = int(entries.size());
  // Caption images are laid over the pictures only when the UI language is not Chinese.
  const bool captions = QVDevice::language() != kChineseLanguage;

  for (int i = 0; i < pagesCount_; i++) {
    const Entry& entry = pageTable()[size_t(entries[size_t(i)])];
    auto picture = std::make_shared<kit::ImageView>(
        kit::Rect(i * W + (W - kPictureWidth) / 2, (H - kPictureHeight) / 2, kPictureWidth, kPictureHeight));
    picture->setImage(UIImageUtils::imageFromMainBundleFile(entry.picture));
    if (captions) {
      auto caption = std::make_shared<kit::ImageView>(kCaptionFrame);
      caption->setImage(UIImageUtils::imageFromMainBundleFile(entry.caption));
      picture->addSubview(caption);
    }
    scrollView_->addSubview(picture);
    pictures_.push_back(picture);
  }
  // The empty page after the last picture: settling on it ends the series.
  auto empty = std::make_shared<kit::View>(kit::Rect(pagesCount_ * W, 0, W, H));
  empty->setBackgroundColor(kit::Color::clear());
  empty->setUserInteractionEnabled(true);
  scrollView_->addSubview(empty);

  pageControl_->setNumberOfPages(pagesCount_);
  pageControl_->setCurrentPage(0);
  scrollView_->setContentSize({W * (pagesCount_ + 1), H});
  // Holds the start time until hiddenWithAnimation turns it into the time shown.
  timeDuring_ = kit::Clock::date();
}

void QVWelcomePage::scrollViewDidScroll(kit::ScrollView& scrollView) {
  const double W = bounds().width();
  const double x = scrollView.contentOffset().x;
  // The current dot is the page nearest the offset: with W 320, x 500 gives floor(660 / 320) = 2.
  pageControl_->setCurrentPage(int(std::floor((x + W / 2) / W)));
  // The dots hide once less than 2W - 120 of content remains to the right: with 6 pages on W 320
  // the content is 2240 wide, so they hide for any x above 1720, which is 120 dragged past the
  // last picture at 1600.
  pageControl_->setHidden(scrollView.contentSize().width - x < 2 * W - kDotsHideDistance);
}

void QVWelcomePage::scrollViewDidEndDecelerating(kit::ScrollView& scrollView) {
  const double W = bounds().width();
  // The series ends only when the offset settles nearer the empty page than the last picture: with
  // 6 pages on W 320 the offset must pass 1760.
  if ((scrollView.contentOffset().x + W / 2) / W > pagesCount_) hiddenWithAnimation(hiddenAnimationEnable_);
}

void QVWelcomePage::pageChanged() {
  // While ending, a tap on the dots no longer moves the pager.
  if (ending_) return;
  const double target = std::floor(bounds().width() * pageControl_->currentPage());
  auto pager = scrollView_;
  kit::ViewAnimation::animate(kDotsDuration, 0, kit::ViewAnimationOptionCurveLinear,
                              [pager, target] { pager->setContentOffset({target, 0}); });
}

void QVWelcomePage::hiddenWithAnimation(bool animated) {
  if (ending_) return;  // a second settle or a tap during the fade ends nothing again
  ending_ = true;
  // timeDuring_ switches from the start time to the time shown, which is recorded truncated to an
  // int.
  timeDuring_ = kit::Clock::date() - timeDuring_;
  Statistics::instance().addActionRecorder(WelcomeStat(int(timeDuring_)));

  if (animated) {
    // The fade is kept by the view itself: a strong capture would keep the page, and its
    // pictures, for ever once it left the screen before the fade ended.
    std::weak_ptr<kit::View> weak = weak_from_this();
    kit::ViewAnimation::animate(
        kFadeDuration, 0,
        kit::ViewAnimationOptionLayoutSubviews | kit::ViewAnimationOptionAllowUserInteraction,
        [this] { setAlpha(0); },
        [weak](bool) {
          // The superview may be the only owner: keep the page until it told its delegate.
          auto self = std::static_pointer_cast<QVWelcomePage>(weak.lock());
          if (!self) return;
          self->removeFromSuperview();
          if (self->delegate_) self->delegate_->welcomePageFinished();
        });
  } else {
    // Without the fade the delegate hears first and the page leaves after; with the fade the page
    // leaves first.
    if (delegate_) delegate_->welcomePageFinished();
    removeFromSuperview();
  }
}
