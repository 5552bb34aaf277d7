// One card of the tips list: title, date, picture (a spinner while it loads), a
// two-line description and "详细" with an arrow, on a rounded skinned card. Pressed and
// selected cards are covered by a tinted mask.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/frame/QVSkinFactory.h"
#include "platform/media/Image.h"
#include "platform/ui/TableView.h"

class QVImageView;
class QVLabel;
class QVView;

namespace kit {
class ActivityIndicator;
}

class QVSkillCell : public kit::TableViewCell, public QVSkinClient {
 public:
  static constexpr double kHeight = 377;
  static constexpr const char* kIdentifier = "SkillCellIdentifier";
  static constexpr const char* kSeparatorImage = "skill_cell_line.png";
  static constexpr const char* kArrowImage = "arrow.png";

  explicit QVSkillCell(const std::string& reuseIdentifier = kIdentifier);

  void setTitle(const std::string& title);
  void setDate(const std::string& date);
  // Breaks the text after as many characters as fit one line (label width / 15).
  void setContent(const std::string& content);
  // The picture, or nothing while it loads (the spinner runs).
  void setUIImage(const std::optional<kit::Image>& image);
  kit::Image getUIImage() const;
  void setID(int id) { id_ = id; }
  int ID() const { return id_; }
  void setIndex(int index) { index_ = index; }
  int index() const { return index_; }
  void setImageURL(const std::string&) {}

  void setSelected(bool selected, bool animated = false) override;
  void setHighlighted(bool highlighted, bool animated = false) override;
  void updateSkin() override;

  QVLabel* titleLabel() const { return titleLabel_.get(); }
  QVLabel* dateLabel() const { return dateLabel_.get(); }
  QVLabel* contentLabel() const { return contentLabel_.get(); }
  kit::ImageView* pictureView() const { return picture_.get(); }
  QVView* cardView() const { return card_.get(); }
  // Made on first use.
  QVView* selectMask() const { return selectMask_.get(); }
  kit::ActivityIndicator* loadingIndicator() const { return loadingIndicator_.get(); }

 private:
  void showMask();

  std::shared_ptr<QVView> card_;
  std::shared_ptr<QVLabel> titleLabel_, dateLabel_, contentLabel_, detailLabel_;
  std::shared_ptr<kit::ImageView> picture_;
  std::shared_ptr<QVImageView> separator_, arrow_;
  std::shared_ptr<QVView> selectMask_;
  std::shared_ptr<kit::ActivityIndicator> loadingIndicator_;
  int id_ = 0, index_ = 0;
};
