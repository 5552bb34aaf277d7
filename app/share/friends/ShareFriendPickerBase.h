// The friend picker of the compose screens: the friends cached for one service, grouped
// by the first letter of their names (the first pinyin letter for Chinese names), a
// filter by typed text, any number of ticks, and one text of mentions handed back on
// "确定". Subclasses give the title, the cached list and the form of a mention.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/frame/QVViewController.h"
#include "app/share/ShareFriendPickerDelegate.h"
#include "platform/ui/TableView.h"

class QVLabelButton;
class UserInfoOfFriends;

// A search bar whose parts show the page's background through them.
class CustomUISearchBar : public kit::SearchBar {
 public:
  using kit::SearchBar::SearchBar;
  void layoutSubviews() override;
};

class ShareFriendPickerBase : public QVViewController,
                              public kit::TableViewDataSource,
                              public kit::TableViewDelegate,
                              public kit::SearchBarDelegate {
 public:
  static constexpr int kMinimumRows = 10;
  static constexpr double kRowHeight = 31;

  ShareFriendPickerBase() = default;
  ~ShareFriendPickerBase() override;

  ShareFriendPickerDelegate* delegate() const { return delegate_; }
  void setDelegate(ShareFriendPickerDelegate* delegate) { delegate_ = delegate; }

  void viewDidLoad() override;

  // Template operations.
  virtual std::string defineShareTypeName() { return {}; }
  virtual std::vector<std::shared_ptr<UserInfoOfFriends>> initFriendName() { return {}; }
  // One mention of a ticked friend, ending with a blank (the base makes none).
  virtual std::string mentionOf(const UserInfoOfFriends&) const { return {}; }
  // Sends the mentions of the ticked friends, in list order, to the delegate.
  virtual void friendNameSelected();

  void btnBackPress();
  void btnConfromPress();
  void cancelWithAnimation();
  void resortFriendName();
  void checkButtonStatus();

  // What the screen holds.
  const std::vector<std::shared_ptr<UserInfoOfFriends>>& allFriendName() const { return allFriendName_; }
  const std::vector<int>& matchFriendNameIndex() const { return matchFriendNameIndex_; }
  const std::vector<bool>& selectedArray() const { return selectedArray_; }
  kit::TableView* dataTable() const { return dataTable_.get(); }
  kit::SearchBar* searchBar() const { return searchBar_.get(); }
  QVLabelButton* confirmButton() const { return btnConfirom_.get(); }
  QVLabelButton* cancelButton() const { return btnBack_.get(); }

  // Table and search bar.
  int numberOfRowsInSection(kit::TableView&, int section) override;
  kit::TableViewCellPtr cellForRowAtIndexPath(kit::TableView&, kit::IndexPath indexPath) override;
  double heightForRowAtIndexPath(kit::TableView&, kit::IndexPath) override { return kRowHeight; }
  void didSelectRowAtIndexPath(kit::TableView&, kit::IndexPath indexPath) override;
  void scrollViewDidScroll(kit::ScrollView&) override;
  void searchBarTextDidChange(kit::SearchBar&, const std::string& text) override;

 private:
  ShareFriendPickerDelegate* delegate_ = nullptr;
  std::shared_ptr<kit::TableView> dataTable_;
  std::shared_ptr<CustomUISearchBar> searchBar_;
  std::shared_ptr<QVLabelButton> btnConfirom_, btnBack_;
  std::vector<std::shared_ptr<UserInfoOfFriends>> allFriendName_;
  std::vector<int> matchFriendNameIndex_;
  std::vector<bool> selectedArray_;
};

// The firm's microblog: "@" + account name.
class ShareFriendPickerYomiWeiBo : public ShareFriendPickerBase {
 public:
  std::string defineShareTypeName() override;
  std::vector<std::shared_ptr<UserInfoOfFriends>> initFriendName() override;
  std::string mentionOf(const UserInfoOfFriends& f) const override;
};

// Sina Weibo: "@" + screen name.
class ShareFriendPickerSina : public ShareFriendPickerBase {
 public:
  std::string defineShareTypeName() override;
  std::vector<std::shared_ptr<UserInfoOfFriends>> initFriendName() override;
  std::string mentionOf(const UserInfoOfFriends& f) const override;
};

// Renren: "@" + name + "(" + id + ")".
class ShareFriendPickerRenRen : public ShareFriendPickerBase {
 public:
  std::string defineShareTypeName() override;
  std::vector<std::shared_ptr<UserInfoOfFriends>> initFriendName() override;
  std::string mentionOf(const UserInfoOfFriends& f) const override;
};
