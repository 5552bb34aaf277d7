/*
 * Builds a friend-picking screen from one cached friend list. viewDidLoad lays out the bar, search
 * field and table, loads the list from the subclass, sorts it into 27 first-letter buckets and
 * fills the match list with every friend. Three parallel structures drive the table:
 * allFriendName_ in bucket order, selectedArray_ with one tick per friend at the same index, and
 * matchFriendNameIndex_ holding the indices that pass the current filter. Ticks are kept against
 * the full list, so they survive filtering. Confirming hands the subclass's mentions of all ticked
 * friends to the delegate.
 */
#include "app/share/friends/ShareFriendPickerBase.h"

#include <array>

#include "app/base/PinyinFirstLetter.h"
#include "app/base/QVSettingManager.h"
#include "app/base/UserInfoOfFriends.h"
#include "app/frame/QVImageView.h"
#include "app/frame/QVLabel.h"
#include "app/frame/QVLabelButton.h"
#include "app/frame/QVNavigationAnimation.h"
#include "app/frame/QVSkinFactory.h"
#include "app/frame/QVToolBar.h"
#include "app/share/friends/FriendListGet.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/NavigationController.h"

namespace {

constexpr int kBuckets = 27;  // a..z, then everything else
// Fill color of odd rows; even rows are white.
const kit::Color kOddRow = kit::Color::fromBytes(242, 242, 242);

// The first UTF-16 unit of a UTF-8 text (0 for the empty text).
uint16_t firstUtf16Unit(const std::string& text) {
  if (text.empty()) return 0;
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  uint32_t c = s[0];
  // The lead byte gives the count of continuation bytes, and the mask keeps its payload bits. For
  // "张" (E5 BC A0) the lead leaves 0x05, then 0x17C, then 0x5F20.
  size_t extra = c < 0x80 ? 0 : c < 0xe0 ? 1 : c < 0xf0 ? 2 : 3;
  if (extra) c &= (0x3f >> extra);
  // A sequence cut short by the end of the text keeps only the bytes present.
  for (size_t i = 1; i <= extra && i < text.size(); ++i) c = (c << 6) | (s[i] & 0x3f);
  // Code points above 0xFFFF give only their high surrogate: U+1F600 yields 0xD83D.
  if (c > 0xffff) return uint16_t(0xd800 + ((c - 0x10000) >> 10));  // the high surrogate
  return uint16_t(c);
}

int bucketOf(const std::string& name) {
  // Upper and lower case of a letter share one bucket. Anything pinyinFirstLetter does not map to
  // a letter goes to the last bucket, 26.
  char letter = pinyinFirstLetter(firstUtf16Unit(name));
  if (letter >= 'a' && letter <= 'z') return letter - 'a';
  if (letter >= 'A' && letter <= 'Z') return letter - 'A';
  return kBuckets - 1;
}

std::vector<std::shared_ptr<UserInfoOfFriends>> cachedList(const SettingKey<kit::Value>& key) {
  std::vector<std::shared_ptr<UserInfoOfFriends>> friends;
  const kit::Value stored = QVSettingManager::get(key);
  // A stored value that is not an array gives an empty list, and entries that are not
  // UserInfoOfFriends objects are skipped.
  if (const kit::Value::Array* list = stored.array())
    for (const kit::Value& item : *list)
      if (auto f = item.objectAs<UserInfoOfFriends>()) friends.push_back(f);
  return friends;
}

}  // namespace

void CustomUISearchBar::layoutSubviews() {
  // Clears the background of each part before the base layout runs.
  for (auto& sub : subviews()) sub->setBackgroundColor(kit::Color::clear());
  kit::SearchBar::layoutSubviews();
}

ShareFriendPickerBase::~ShareFriendPickerBase() {
  // The table and search bar keep raw pointers to this controller, so they are unhooked before it
  // goes.
  if (dataTable_) {
    dataTable_->setDataSource(nullptr);
    dataTable_->setTableDelegate(nullptr);
  }
  if (searchBar_) searchBar_->setDelegate(nullptr);
}

void ShareFriendPickerBase::viewDidLoad() {
  QVViewController::viewDidLoad();
  auto root = view();
  const double height = QVSkinFactory::getFullScreenHeight();
  root->addSubview(QVSkinFactory::getBackgroundView());

  auto bar = QVTopBar::createTopBarWilthOffset({0, 0}, true);
  btnBack_ = std::make_shared<QVLabelButton>();
  btnBack_->setLabelText(kit::Bundle::localizedString("取消"));
  btnBack_->setLeftCenter({10, 27});
  btnBack_->addTarget(this, [this](kit::Control&, const kit::Event*) { btnBackPress(); },
                      kit::ControlEventTouchUpInside);
  bar->addSubview(btnBack_);
  btnConfirom_ = std::make_shared<QVLabelButton>();
  btnConfirom_->setLabelText(kit::Bundle::localizedString("确定"));
  btnConfirom_->setRightCeneter({310, 27});
  // Stays disabled until checkButtonStatus sees a tick.
  btnConfirom_->setEnabled(false);
  btnConfirom_->addTarget(this, [this](kit::Control&, const kit::Event*) { btnConfromPress(); },
                          kit::ControlEventTouchUpInside);
  bar->addSubview(btnConfirom_);
  bar->creatLabel(kit::Rect(80, 16, 160, 22));
  bar->setTitle(defineShareTypeName());
  root->addSubview(bar);

  auto at = std::make_shared<QVLabel>(kit::Rect(3, 53, 29, 44));
  at->setLabelStyle(16);
  at->setLabelAlignment(0);
  at->setText("@");
  root->addSubview(at);

  searchBar_ = std::make_shared<CustomUISearchBar>(kit::Rect(29, 53, 284, 44));
  searchBar_->setBackgroundColor(kit::Color::clear());
  searchBar_->setShowsCancelButton(false);
  searchBar_->setDelegate(this);
  root->addSubview(searchBar_);

  // Starts at y 96 and ends 12 points above the screen's bottom.
  dataTable_ = std::make_shared<kit::TableView>(kit::Rect(35, 96, 272, height - 108), kit::TableViewStyle::Plain);
  dataTable_->setDataSource(this);
  dataTable_->setTableDelegate(this);
  dataTable_->setBackgroundColor(kit::Color::white());
  dataTable_->setCornerRadius(10);
  dataTable_->setClipsToBounds(true);
  dataTable_->setSectionHeaderHeight(15);
  dataTable_->setSectionFooterHeight(15);
  dataTable_->setShowsVerticalScrollIndicator(false);
  dataTable_->setShowsHorizontalScrollIndicator(false);
  dataTable_->setAlwaysBounceVertical(true);
  dataTable_->setDecelerationRate(0.01);
  dataTable_->setRowHeight(kRowHeight);
  root->addSubview(dataTable_);

  allFriendName_ = initFriendName();
  resortFriendName();
  matchFriendNameIndex_.clear();
  // An empty filter puts every friend in the match list and loads the table.
  searchBarTextDidChange(*searchBar_, "");
}

void ShareFriendPickerBase::resortFriendName() {
  std::array<std::vector<std::shared_ptr<UserInfoOfFriends>>, kBuckets> buckets;
  // A stable bucket pass: friends keep their cached order inside each letter, so the list is
  // grouped, not sorted, within a letter.
  for (auto& f : allFriendName_) buckets[size_t(bucketOf(f->userName))].push_back(f);
  allFriendName_.clear();
  for (auto& bucket : buckets) allFriendName_.insert(allFriendName_.end(), bucket.begin(), bucket.end());
  // Resorting resets every tick, keeping selectedArray_ one-for-one with allFriendName_.
  selectedArray_.assign(allFriendName_.size(), false);
}

void ShareFriendPickerBase::searchBarTextDidChange(kit::SearchBar&, const std::string& text) {
  // Stores positions in allFriendName_, not copies. With the names "anna", "bob" and "" and the
  // text "b", the matches are 1 and 2.
  matchFriendNameIndex_.clear();
  for (size_t i = 0; i < allFriendName_.size(); ++i) {
    const std::string& name = allFriendName_[i]->userName;
    // A friend without a name always matches; otherwise a case-sensitive substring.
    if (text.empty() || name.empty() || name.find(text) != std::string::npos) matchFriendNameIndex_.push_back(int(i));
  }
  if (dataTable_) dataTable_->reloadData();
}

int ShareFriendPickerBase::numberOfRowsInSection(kit::TableView&, int) {
  // Pads to ten rows: three matches give ten rows, seven of them blank.
  return std::max(int(matchFriendNameIndex_.size()), kMinimumRows);
}

kit::TableViewCellPtr ShareFriendPickerBase::cellForRowAtIndexPath(kit::TableView&, kit::IndexPath indexPath) {
  // A fresh cell for every row, with no reuse.
  auto cell = std::make_shared<kit::TableViewCell>();
  cell->setSelectionStyle(kit::TableViewCellSelectionStyle::None);
  const kit::Color background = indexPath.row % 2 ? kOddRow : kit::Color::white();
  cell->setBackgroundColor(background);
  cell->contentView()->setBackgroundColor(background);
  cell->textLabel()->setTextColor(kit::Color::black());
  cell->textLabel()->setTextAlignment(kit::TextAlignment::Left);
  cell->textLabel()->setBackgroundColor(kit::Color::clear());
  // Filler rows past the matches show no text and no tick box.
  if (indexPath.row >= int(matchFriendNameIndex_.size())) {
    cell->textLabel()->setText("");
    return cell;
  }
  int position = matchFriendNameIndex_[size_t(indexPath.row)];
  cell->textLabel()->setText(allFriendName_[size_t(position)]->userName);
  auto box = std::make_shared<QVImageView>(kit::Rect(234, 0, 31, 31));
  box->setImageName("friendlistbox.png");
  cell->contentView()->addSubview(box);
  // The tick is read by position in the full list, so it shows again when a filtered-out friend
  // returns.
  if (selectedArray_[size_t(position)]) {
    auto flag = std::make_shared<QVImageView>(kit::Rect(234, 0, 31, 31));
    flag->setImageName("friendlistflag.png");
    cell->contentView()->addSubview(flag);
  }
  return cell;
}

void ShareFriendPickerBase::didSelectRowAtIndexPath(kit::TableView& table, kit::IndexPath indexPath) {
  searchBar_->textField()->resignFirstResponder();
  table.deselectRowAtIndexPath(indexPath, false);
  // Taps on filler rows do nothing.
  if (indexPath.row >= int(matchFriendNameIndex_.size())) return;
  size_t position = size_t(matchFriendNameIndex_[size_t(indexPath.row)]);
  // A second tap clears the tick.
  selectedArray_[position] = !selectedArray_[position];
  checkButtonStatus();
  table.reloadData();
}

void ShareFriendPickerBase::scrollViewDidScroll(kit::ScrollView&) {
  if (searchBar_) searchBar_->textField()->resignFirstResponder();
}

void ShareFriendPickerBase::checkButtonStatus() {
  // Counts ticks on friends hidden by the current filter too.
  bool any = std::find(selectedArray_.begin(), selectedArray_.end(), true) != selectedArray_.end();
  btnConfirom_->setEnabled(any);
}

void ShareFriendPickerBase::friendNameSelected() {
  std::string mentions;
  // Follows the bucket order of the full list and ignores the filter.
  for (size_t i = 0; i < allFriendName_.size(); ++i)
    if (selectedArray_[i]) mentions += mentionOf(*allFriendName_[i]);
  if (delegate_) delegate_->shareFriendNameDidPicker(mentions, this);
}

void ShareFriendPickerBase::btnBackPress() { cancelWithAnimation(); }

void ShareFriendPickerBase::btnConfromPress() {
  // Mentions go to the delegate before the screen pops.
  friendNameSelected();
  cancelWithAnimation();
}

void ShareFriendPickerBase::cancelWithAnimation() {
  if (searchBar_) searchBar_->textField()->resignFirstResponder();
  auto* nav = navigationController();
  // When this screen is not on top of a navigation stack, only the keyboard is dismissed.
  if (!nav || nav->topViewController() != this) return;
  auto animation = QVNavigationAnimation::animationWithNavigation(nav);
  animation->setType(QVNavigationAnimation::kTypeReveal);
  animation->setDirection(0);
  animation->popViewController({});
}

// ---- The three services ----

std::string ShareFriendPickerYomiWeiBo::defineShareTypeName() {
  return kit::Bundle::localizedString("Harlune微博好友");
}
std::vector<std::shared_ptr<UserInfoOfFriends>> ShareFriendPickerYomiWeiBo::initFriendName() {
  return cachedList(setting::kYomiWeiboFriendlist);
}
// This mention takes the friend's userId, where the Sina one takes userName.
std::string ShareFriendPickerYomiWeiBo::mentionOf(const UserInfoOfFriends& f) const { return "@" + f.userId + " "; }

std::string ShareFriendPickerSina::defineShareTypeName() { return kit::Bundle::localizedString("新浪微博好友"); }
std::vector<std::shared_ptr<UserInfoOfFriends>> ShareFriendPickerSina::initFriendName() {
  return cachedList(setting::kSinaWeiboFriendlist);
}
std::string ShareFriendPickerSina::mentionOf(const UserInfoOfFriends& f) const { return "@" + f.userName + " "; }

std::string ShareFriendPickerRenRen::defineShareTypeName() { return kit::Bundle::localizedString("人人好友"); }
std::vector<std::shared_ptr<UserInfoOfFriends>> ShareFriendPickerRenRen::initFriendName() {
  return cachedList(setting::kRenRenFriendlist);
}
std::string ShareFriendPickerRenRen::mentionOf(const UserInfoOfFriends& f) const {
  return "@" + f.userName + "(" + f.userId + ") ";
}
