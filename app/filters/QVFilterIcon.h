// The icons of the filter strip: a filter's picture with its name mirrored below it
// (and a mark when its look is seen only after the shot), and a group's tile with its
// name, drawn pressed while the group is selected.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

class QVImageView;
class QVLabel;
class QVReflectionView;

class QVFilterIcon : public kit::View {
 public:
  explicit QVFilterIcon(const kit::Rect& frame = {});

  // The bundle image of the icon, whether the look needs a shot to be seen (adds the
  // mark), and the name key shown under it.
  void setImageNameNeedTakeWithName(const std::string& image, bool needTake, const std::string& name);
  // The mirrored caption (the filter library turns it off).
  void setShadowEnabled(bool enabled);
  // The text between the first "_" and ".png" of an icon file name.
  static std::string getFilterName(const std::string& file);

  kit::ImageView* imageView() const { return image_.get(); }
  QVLabel* nameLabel() const { return label_.get(); }
  QVReflectionView* reflectionView() const { return reflection_.get(); }
  bool hasTakeMark() const { return mark_ != nullptr; }

 private:
  std::shared_ptr<kit::ImageView> image_;
  std::shared_ptr<QVReflectionView> reflection_;
  std::shared_ptr<QVLabel> label_;
  std::shared_ptr<kit::ImageView> mark_;
};

class QVGroupIcon : public kit::View {
 public:
  explicit QVGroupIcon(const kit::Rect& frame = {});
  QVGroupIcon(const kit::Rect& frame, const std::string& normal, const std::string& selected);

  void setImgNormal(const std::string& name);
  void setImgSelected(const std::string& name);
  void setGroupName(const std::string& name);
  void setSelected(bool selected);
  const std::string& getGroupName() const { return groupName_; }
  const std::string& imgNormal() const { return imgNormal_; }
  const std::string& imgSelected() const { return imgSelected_; }
  bool selected() const { return selected_; }

  QVLabel* nameLabel() const { return label_.get(); }
  kit::ImageView* patternView() const { return pattern_.get(); }

 private:
  void refresh();

  std::shared_ptr<QVImageView> background_;  // skinned
  std::shared_ptr<kit::ImageView> pattern_;
  std::shared_ptr<QVLabel> label_;
  std::string imgNormal_, imgSelected_, groupName_;
  bool selected_ = false;
};
