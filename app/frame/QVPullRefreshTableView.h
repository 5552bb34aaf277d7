// A table that loads more when its rows are pulled: a header above the first row starts
// a load when the rows are pulled down past it and let go, a tailer below the last row
// does the same for a pull up. Subclasses say what a load does through three hooks and
// call stopPullLoading when it is done; loads are counted for the statistics.
#pragma once

#include <memory>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/TableView.h"

class QVImageView;
class QVLabel;

namespace kit {
class ActivityIndicator;
}

// One pull view: a text, an arrow and a spinner. A header shows all three; a tailer only
// its spinner.
class QVPullView : public kit::View {
 public:
  static constexpr double kHeight = 52;
  static constexpr int kLabelStyle = 32;
  static constexpr const char* kArrowImage = "pull_arrow.png";

  explicit QVPullView(const kit::Rect& frame);

  void setIsHeader(bool header);
  bool isHeader() const { return isHeader_; }
  // 0 asks to pull, 1 asks to let go, 2 changes nothing; anything else is logged.
  void setPhase(int phase);
  void startLoading();
  // Resets the arrow (no turn, no shift).
  void stopLoading();
  void stopLoadingComplete();
  bool isLoading() const { return isLoading_; }
  void setIsLoading(bool loading) { isLoading_ = loading; }

  std::string pullText, releaseText, loadingText;

  QVLabel* label() const { return label_.get(); }
  QVImageView* arrow() const { return arrow_.get(); }
  kit::ActivityIndicator* spinner() const { return spinner_.get(); }

 private:
  // The arrow pointing down (turned, 3 points up) or up (7 points down), as seen.
  void pointArrowDown();
  void pointArrowUp();

  std::shared_ptr<QVLabel> label_;
  std::shared_ptr<QVImageView> arrow_;
  std::shared_ptr<kit::ActivityIndicator> spinner_;
  bool isHeader_ = false;
  bool isLoading_ = false;
};

class QVPullRefreshTableView : public kit::TableView, public kit::TableViewDelegate {
 public:
  static constexpr double kPullDistance = 46;    // the header's top above the rows
  static constexpr double kLoadingInset = 52;
  static constexpr double kAnimationDuration = 0.3;
  static constexpr double kDefaultLoadDuration = 2.0;

  explicit QVPullRefreshTableView(const kit::Rect& frame);
  ~QVPullRefreshTableView() override;

  bool headerEnabled() const { return headerEnabled_; }
  void setHeaderEnabled(bool enabled);
  bool tailerEnabled() const { return tailerEnabled_; }
  void setTailerEnabled(bool enabled);

  // Loads from the header as if the user had pulled it.
  void startHeaderLoading();
  void startPullLoading();
  // Subclasses call this when their load has finished.
  void stopPullLoading();
  // The table's reload; then the tailer moves below the rows.
  void reloadData();

  // --- Hooks
  virtual void pullStarted() {}
  virtual void pullCancelled() {}
  // Here a load only ends itself after 2 s.
  virtual void doStartLoad(bool header);

  int upTimes() const { return upTimes_; }
  void setUpTimes(int n) { upTimes_ = n; }
  int downTimes() const { return downTimes_; }
  void setDownTimes(int n) { downTimes_ = n; }

  QVPullView* header() const { return header_.get(); }
  QVPullView* tailer() const { return tailer_.get(); }
  bool isPullDragging() const { return isDragging_; }
  bool isDragHeader() const { return isDragHeader_; }
  bool isLoading() const;

  // --- Scroll-view delegate
  void scrollViewWillBeginDragging(kit::ScrollView&) override;
  void scrollViewDidScroll(kit::ScrollView&) override;
  void scrollViewDidEndDragging(kit::ScrollView&, bool willDecelerate) override;
  void stopHeaderLoadingComplete();

  void layoutSubviews() override;

 private:
  QVPullView& active() const { return isDragHeader_ ? *header_ : *tailer_; }
  void placeTailer();
  double tailerShift() const;

  std::shared_ptr<QVPullView> header_, tailer_;
  bool isDragging_ = false;
  bool isDragHeader_ = false;
  bool headerEnabled_ = true, tailerEnabled_ = true;
  int upTimes_ = 0, downTimes_ = 0;
  kit::RunLoop::CallId stopCall_ = 0;
};
