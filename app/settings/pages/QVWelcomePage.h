// The welcome pages: a full-screen horizontal pager of pictures that introduce the
// program, shown over the window on the first launch and after each update, and
// replayed from the about page. Swiping past the last picture onto an empty page ends
// the series: it fades out (or goes at once), records how long it was shown, removes
// itself and tells its delegate, once.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"

class QVWelcomePageDelegate {
 public:
  virtual ~QVWelcomePageDelegate() = default;
  // The pages have ended and are gone.
  virtual void welcomePageFinished() {}
};

class QVWelcomePage : public kit::View, public kit::ScrollViewDelegate {
 public:
  static constexpr double kFadeDuration = 0.8;
  static constexpr double kDotsDuration = 0.2;
  // Dragging the last picture this far towards the empty page hides the dots.
  static constexpr double kDotsHideDistance = 120;

  // One entry of the page table: the picture and its English caption.
  struct Entry {
    const char* picture;
    const char* caption;
  };
  static const std::vector<Entry>& pageTable();
  // The entries shown: 0..5 on a fresh install, 0, 6, 7 once the program was updated.
  static std::vector<int> pageEntries(bool updated);

  // Builds the pager over `frame` and loads the pages at once (the start time is now).
  explicit QVWelcomePage(const kit::Rect& frame);
  ~QVWelcomePage() override;

  QVWelcomePageDelegate* delegate() const { return delegate_; }
  void setDelegate(QVWelcomePageDelegate* delegate) { delegate_ = delegate; }  // not owned
  bool hiddenAnimationEnable() const { return hiddenAnimationEnable_; }
  void setHiddenAnimationEnable(bool on) { hiddenAnimationEnable_ = on; }

  // Ends the pages (once; later calls do nothing).
  void hiddenWithAnimation(bool animated);
  void pageChanged();

  void scrollViewDidScroll(kit::ScrollView& scrollView) override;
  void scrollViewDidEndDecelerating(kit::ScrollView& scrollView) override;

  kit::ScrollView* scrollView() const { return scrollView_.get(); }
  kit::PageControl* pageControl() const { return pageControl_.get(); }
  int pagesCount() const { return pagesCount_; }
  // The picture views, in page order.
  const std::vector<std::shared_ptr<kit::ImageView>>& pictures() const { return pictures_; }
  bool isEnding() const { return ending_; }

 private:
  void loadPages();

  std::shared_ptr<kit::ScrollView> scrollView_;
  std::shared_ptr<kit::PageControl> pageControl_;
  std::vector<std::shared_ptr<kit::ImageView>> pictures_;
  int pagesCount_ = 0;
  double timeDuring_ = 0;
  bool hiddenAnimationEnable_ = false;
  bool ending_ = false;
  QVWelcomePageDelegate* delegate_ = nullptr;
};
