/*
 * Runs the compose screen shared by the network services. It lays the editor out above the
 * keyboard and counts the text against getMaxCharsCount. On publish it shields the screen,
 * optionally swaps in a larger album photo and hands picture and text to the current sender. Each
 * outcome is accepted only from the current sender; it either shows a tip and re-arms the screen,
 * or closes it. The follow-us flag and the friend picker go through ShareFriendHooks, and an empty
 * hook leaves its feature out.
 */
#include "app/share/SharePublishBase.h"

#include <algorithm>
#include <cmath>

#include "app/base/QVPhotoDataDelegate.h"
#include "app/base/Recorder.h"
#include "app/base/Statistics.h"
#include "app/base/UIImageUtils.h"
#include "app/frame/QVButton.h"
#include "app/frame/QVImageView.h"
#include "app/frame/QVLabel.h"
#include "app/frame/QVLabelButton.h"
#include "app/frame/QVNavigationAnimation.h"
#include "app/frame/QVProgressView.h"
#include "app/frame/QVSkinFactory.h"
#include "app/frame/QVSquareTips.h"
#include "app/frame/QVToolBar.h"
#include "app/share/ShareFriendHooks.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"

namespace {

constexpr int kCounterStyle = 13;
constexpr int kAttenLabelStyle = 27;
constexpr int kCounterBackgroundColour = 11;
constexpr int kCounterTextColour = 12;
// The counter of a text over the limit.
constexpr kit::Color kOverLimitGrey = kit::Color::fromBytes(160, 160, 160);

constexpr const char* kPanelImage = "share_bg@2x.png";
constexpr const char* kTickedFlag = "share_addfriend_flag_enable.png";
constexpr const char* kUntickedFlag = "share_addfriend_flag_disenable.png";
constexpr const char* kPublishedTag = "#来自Vistrel#";
constexpr const char* kTestTag = "QV Test";

// The UTF-16 code units of UTF-8 text, each with the length of its character's UTF-8
// form (a surrogate half reports 4).
template <class Visit>
void forEachUtf16Unit(const std::string& text, Visit visit) {
  // Walks the UTF-8 bytes one character at a time. For "aé" plus an emoji it visits (1, ascii),
  // then (2, not ascii), then (4, not ascii) twice.
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length: 0xxxxxxx is 1, 110xxxxx 2, 1110xxxx 3 and 11110xxx 4. A
    // stray continuation byte or invalid lead byte is stepped over as one non-ASCII byte.
    size_t bytes = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 1;
    // A sequence cut off by the end of the text also counts as one byte, so the walk never reads
    // past the string.
    if (i + bytes > text.size()) bytes = 1;
    // A four-byte character is a surrogate pair in UTF-16, so it is visited twice.
    if (bytes == 4) {
      visit(bytes, false);
      visit(bytes, false);
    } else {
      visit(bytes, c < 0x80);
    }
    i += bytes;
  }
}

// Half-units summed, then rounded up to whole units.
int ceilHalves(int halves) { return (halves + 1) / 2; }

}  // namespace

SharePublishBase::SharePublishBase() = default;

// Cancels every main-loop call tagged with this screen, such as a pending album preparation or
// skin refresh, so none runs after destruction.
SharePublishBase::~SharePublishBase() {
  kit::RunLoop::main().cancelAll(this);
  unregisterKeyboardNotification();
  // The text view and the sender hold raw delegate pointers to this screen; clearing them stops
  // callbacks reaching a destroyed screen.
  if (textView_) textView_->setDelegate(nullptr);
  if (sharePhoto_) sharePhoto_->setDelegate(nullptr);
  // The shield and the progress view were added to the top window, not to this view, so they must
  // be removed explicitly.
  if (btnShadow_) btnShadow_->removeFromSuperview();
  if (processView_) processView_->removeFromSuperview();
}

// A null source clears imageFromAlbum_, so publishing sends image_ at once with no album lookup.
void SharePublishBase::setImageFromAlbumWithIndex(std::shared_ptr<QVPhotoDataDelegate> source, int index) {
  dataSource_ = std::move(source);
  imageFromAlbum_ = dataSource_ != nullptr;
  indexInAlbum_ = index;
}

// ---------------------------------------------------------------- counting

int SharePublishBase::lengthAsciiHalf(const std::string& text) {
  int halves = 0;
  // ASCII counts as half a unit and every other UTF-16 unit as a whole one: "ab中" gives 1+1+2 = 4
  // halves, so 2; "abc" gives 3 halves, rounded up to 2.
  forEachUtf16Unit(text, [&](size_t, bool ascii) { halves += ascii ? 1 : 2; });
  return ceilHalves(halves);
}

int SharePublishBase::lengthThreeByteWhole(const std::string& text) {
  int halves = 0;
  // Three-byte characters count whole and everything else counts half, each surrogate half
  // included: "ab中" gives 4 halves, so 2; an emoji gives 2 halves, so 1.
  forEachUtf16Unit(text, [&](size_t bytes, bool) { halves += bytes == 3 ? 2 : 1; });
  return ceilHalves(halves);
}

int SharePublishBase::lengthUtf16(const std::string& text) { return static_cast<int>(kit::utf16Length(text)); }

// The default counts UTF-16 units, so "ab中" is 3.
int SharePublishBase::textLength(const std::string& text) { return lengthUtf16(text); }

std::string SharePublishBase::comeFromText() {
  // The Info value PublishTag picks the published tag when true and the test tag otherwise.
  return kit::Bundle::infoValue("PublishTag").toBool() ? kPublishedTag : kTestTag;
}

std::string SharePublishBase::sendText() {
  const std::string text = textView_ ? textView_->text() : std::string();
  const std::string tag = comeFromText();
  // The tag is appended only while text and tag together stay under the limit. With a limit of
  // 140, a text counting 130 and a tag counting 10 reach 140, so the text goes alone. The joining
  // blank is not counted.
  if (textLength(text) + textLength(tag) >= getMaxCharsCount()) return text;
  return text + " " + tag;
}

// ---------------------------------------------------------------- building

void SharePublishBase::viewDidLoad() {
  auto root = view();
  root->addSubview(QVSkinFactory::getBackgroundView());

  topBar_ = QVTopBar::createTopBarWilthOffset({0, 0}, true);
  btnCancel_ = std::make_shared<QVLabelButton>();
  btnCancel_->setLabelText(kit::Bundle::localizedString("取消"));
  btnCancel_->setLeftCenter({10, 27});
  // Cancel stops a running send as well as closing the screen.
  btnCancel_->addTarget(this, [this](kit::Control&, const kit::Event*) { stopSendAndCancel(); },
                        kit::ControlEventTouchUpInside);
  topBar_->addSubview(btnCancel_);
  btnPublish_ = std::make_shared<QVLabelButton>();
  btnPublish_->setLabelText(kit::Bundle::localizedString("分享"));
  btnPublish_->setRightCeneter({310, 27});
  btnPublish_->addTarget(this, [this](kit::Control&, const kit::Event*) { publishWeibo(); },
                         kit::ControlEventTouchUpInside);
  topBar_->addSubview(btnPublish_);
  topBar_->creatLabel(kit::Rect(80, 16, 160, 22));
  topBar_->setTitle(defineShareTypeName());
  root->addSubview(topBar_);
  // No send is running yet; calculateTextLength reads this flag to enable publish.
  isSharing_ = false;

  backGround_ = std::make_shared<QVImageView>();
  backGround_->setImageFromBundle();
  backGround_->setImageNameResizableImageWithCapInsets(
      kPanelImage, kit::EdgeInsets{kPanelCapTop, kPanelCapLeft, kPanelCapBottom, kPanelCapRight});
  root->addSubview(backGround_);

  textView_ = std::make_shared<kit::TextView>();
  textView_->setTextColor(kit::Color::black());
  textView_->setFont(kit::Font::systemFont(16));
  textView_->setBackgroundColor(kit::Color::clear());
  textView_->setText(DefaultText());  // the cursor after the preset text
  // As delegate the screen receives textViewDidChange, which keeps the counter current.
  textView_->setDelegate(this);
  root->addSubview(textView_);

  textNumber_ = std::make_shared<QVLabel>();
  textNumber_->setLabelStyle(kCounterStyle);
  textNumber_->setLabelAlignment(1);
  if (auto colour = QVSkinFactory::getColor(kCounterBackgroundColour)) textNumber_->setBackgroundColor(*colour);
  textNumber_->setCornerRadius(10);
  textNumber_->setClipsToBounds(true);
  root->addSubview(textNumber_);

  // The thumbnail shows the screen image; the album original, if any, is read only when
  // publishing.
  imageView_ = std::make_shared<QVImageView>(kit::Rect(25, 76, kThumbnailSide, kThumbnailSide));
  imageView_->setContentMode(kit::ContentMode::ScaleToFill);
  imageView_->setImage(UIImageUtils::thumbImageScaleToSize(image_, {kThumbnailSide, kThumbnailSide}));
  root->addSubview(imageView_);

  btnAT_ = std::make_shared<QVButton>();
  btnAT_->setImageName("share_icon@_normal.png", 0);
  btnAT_->setImageName("share_icon@_pressed.png", 1);
  btnAT_->addTarget(this, [this](kit::Control&, const kit::Event*) { btnATPress(); }, kit::ControlEventTouchUpInside);
  root->addSubview(btnAT_);
  btnTopic_ = std::make_shared<QVButton>();
  btnTopic_->setImageName("share_icon#_normal.png", 0);
  btnTopic_->setImageName("share_icon#_pressed.png", 1);
  btnTopic_->addTarget(this, [this](kit::Control&, const kit::Event*) { btnTopicPress(); },
                       kit::ControlEventTouchUpInside);
  root->addSubview(btnTopic_);
  btnAtten_ = std::make_shared<QVButton>();
  btnAtten_->setImageName(kTickedFlag, 0);
  btnAtten_->setTag(kAttenUnticked);
  // Flag and label stay hidden until showAttentionStatus gets a status, which happens only through
  // hooks that can report one.
  btnAtten_->setHidden(true);
  btnAtten_->addTarget(this, [this](kit::Control&, const kit::Event*) { btnAttenPress(); },
                       kit::ControlEventTouchUpInside);
  root->addSubview(btnAtten_);
  textAtten_ = std::make_shared<QVLabel>();
  textAtten_->setLabelStyle(kAttenLabelStyle);
  textAtten_->setLabelAlignment(1);
  textAtten_->setHidden(true);
  textAtten_->setText(kit::Bundle::localizedString("关注我们"));
  root->addSubview(textAtten_);

  // Laid out for the keyboard at once: asking for it below may find it already up, and
  // then no notice comes.
  placeSubviews(kit::Keyboard::shownFrame().size);
  registerKeyboardNotification();
  // The keyboard is requested only after the observer exists, so its show notice relays out the
  // screen; the counter and initSharePhotoClass run once every view is built.
  textView_->becomeFirstResponder();
  calculateTextLength();
  initSharePhotoClass();
}

void SharePublishBase::viewDidUnload() { unregisterKeyboardNotification(); }

void SharePublishBase::updateSkin() {
  // Deferred one main-loop turn and tagged with this screen so the destructor cancels it; the
  // guard covers a skin change before the view is loaded.
  kit::RunLoop::main().after(0, [this] {
    if (!textNumber_) return;
    if (auto colour = QVSkinFactory::getColor(kCounterBackgroundColour)) textNumber_->setBackgroundColor(*colour);
    calculateTextLength();
  }, this);
}

// ---------------------------------------------------------------- layout

void SharePublishBase::registerKeyboardNotification() {
  // Only the will-show notice is observed, so the layout follows a new keyboard frame but not its
  // hiding.
  keyboardObservation_ = kit::NotificationCenter::defaultCenter().observe(
      kit::kKeyboardWillShow, [this](const kit::Notification& n) { keyboardWasShown(n); });
}

void SharePublishBase::unregisterKeyboardNotification() { keyboardObservation_.remove(); }

void SharePublishBase::keyboardWasShown(const kit::Notification& notice) {
  layoutSubviews(kit::Keyboard::frameFromUserInfo(notice.userInfo, "frameEnd").size);
}

void SharePublishBase::layoutSubviews(kit::Size keyboardSize) {
  // Layout runs inside the keyboard's animation duration, so the panel moves with the keyboard.
  kit::ViewAnimation::animate(kit::Keyboard::kAnimationDuration, [this, keyboardSize] { placeSubviews(keyboardSize); });
}

void SharePublishBase::placeSubviews(kit::Size keyboardSize) {
  if (!backGround_) return;
  // A 480-point screen with a 216-point keyboard gives bottom = floor(480 - 216 - 2) = 262. If the
  // top bar ends at 44, top is 47, the panel is 215 high and the text view 139.
  const double bottom = std::floor(QVSkinFactory::getFullScreenHeight() - keyboardSize.height - 2);
  const double top = std::floor(topBar_->frame().maxY() + 3);
  backGround_->setFrame({0, top, 320, bottom - top});
  textView_->setFrame({125, top + 17, 174, bottom - top - 76});
  btnAtten_->setFrame({18, bottom - 43, 30, 30});
  textAtten_->setFrame({30, bottom - 49, 100, 40});
  btnTopic_->setFrame({140, bottom - 49, 50, 40});
  btnAT_->setFrame({190, bottom - 48, 50, 40});
  textNumber_->setFrame({257, bottom - 39, 40, 20});
}

// ---------------------------------------------------------------- editing

void SharePublishBase::calculateTextLength() {
  if (!textNumber_) return;
  // A negative count means the text is too long: with a limit of 140 and 150 counted, the counter
  // reads -10 in grey and publish is disabled.
  const int left = getMaxCharsCount() - textLength(textView_->text());
  if (left < 0) {
    textNumber_->setTextColor(kOverLimitGrey);
    btnPublish_->setEnabled(false);
  } else {
    if (auto colour = QVSkinFactory::getColor(kCounterTextColour)) textNumber_->setTextColor(*colour);
    // Within the limit publish is enabled, except while a send is running.
    btnPublish_->setEnabled(!isSharing_);
  }
  textNumber_->setText(std::to_string(left));
}

void SharePublishBase::textViewDidChange(kit::TextView&) { calculateTextLength(); }

void SharePublishBase::btnTopicPress() {
  if (!textView_) return;
  const std::string& text = textView_->text();
  // The selection location is in UTF-16 units, so it is converted to a UTF-8 byte offset before
  // the string is split.
  const size_t cursor = textView_->selectedRange().location;
  const size_t at = kit::utf8OffsetOfUtf16(text, cursor);
  textView_->setText(text.substr(0, at) + "##" + text.substr(at));
  // The cursor lands between the two marks: at position 3 in "abcdef" the text becomes "abc##def"
  // with the cursor at 4.
  textView_->setSelectedRange({cursor + 1, 0});
  calculateTextLength();
}

void SharePublishBase::shareFriendNameDidPicker(const std::string& mentions, ShareFriendPickerBase*) {
  // When nobody was ticked the mentions are empty and the text is left untouched.
  if (!textView_ || mentions.empty()) return;
  const std::string& text = textView_->text();
  const kit::TextRange cursor = textView_->selectedRange();
  const size_t at = kit::utf8OffsetOfUtf16(text, cursor.location);
  textView_->setText(text.substr(0, at) + mentions + text.substr(at));
  // The old selection is restored, so the cursor sits before the inserted mentions and any
  // selected text is kept, not replaced.
  textView_->setSelectedRange(cursor);
  calculateTextLength();
}

void SharePublishBase::pushFriendPicker(std::shared_ptr<kit::ViewController> picker) {
  auto* nav = navigationController();
  // A screen outside a navigation controller, or an empty picker, is left unchanged.
  if (!nav || !picker) return;
  auto animation = QVNavigationAnimation::animationWithNavigation(nav);
  animation->setType(QVNavigationAnimation::kTypeMoveIn);
  animation->setDirection(1);
  animation->pushViewControllerAndImage(std::move(picker), {});
}

// ---------------------------------------------------------------- follow-us flag

void SharePublishBase::setAttenTag(int tag) {
  btnAtten_->setTag(tag);
  // The following tag changes no image, because the flag is hidden in that state.
  if (tag == kAttenTicked) btnAtten_->setImageName(kTickedFlag, 0);
  else if (tag == kAttenUnticked) btnAtten_->setImageName(kUntickedFlag, 0);
}

void SharePublishBase::showAttentionStatus(int status) {
  if (!btnAtten_) return;
  const bool following = status == 2;
  btnAtten_->setHidden(following);
  textAtten_->setHidden(following);
  // Status 2 hides flag and label, 3 shows the flag unticked, and 0, 1 or any other value shows it
  // ticked.
  setAttenTag(following ? kAttenFollowing : status == 3 ? kAttenUnticked : kAttenTicked);
}

void SharePublishBase::initAttentionFrom(const ShareFriendHooks& hooks) {
  // Without the friends library the account's attention cannot be known: no flag.
  if (hooks.attentionStatus) showAttentionStatus(hooks.attentionStatus());
}

void SharePublishBase::saveAttentionTo(const ShareFriendHooks& hooks) {
  // A ticked flag stores 1 and any other tag stores 3.
  if (btnAtten_ && hooks.saveAttentionStatus) hooks.saveAttentionStatus(btnAtten_->tag() == kAttenTicked ? 1 : 3);
}

void SharePublishBase::attentionUsWith(const ShareFriendHooks& hooks) {
  if (!btnAtten_) return;
  const int tag = btnAtten_->tag();
  // Ticked sends the follow request, unticked stores the declined status, and the following tag
  // does nothing.
  if (tag == kAttenTicked) {
    if (hooks.follow) hooks.follow();
  } else if (tag == kAttenUnticked) {
    if (hooks.saveAttentionStatus) hooks.saveAttentionStatus(3);
  }
}

void SharePublishBase::pickFriendsWith(const ShareFriendHooks& hooks) {
  if (!hooks.makePicker) return;
  // The picker reports back to this screen through shareFriendNameDidPicker.
  if (auto picker = hooks.makePicker(this)) pushFriendPicker(std::move(picker));
}

void SharePublishBase::btnAttenPress() {
  if (!btnAtten_) return;
  // Only ticked and unticked swap; in the following state a tap changes and saves nothing.
  if (btnAtten_->tag() == kAttenUnticked) setAttenTag(kAttenTicked);
  else if (btnAtten_->tag() == kAttenTicked) setAttenTag(kAttenUnticked);
  else return;
  saveAttenStatus();
}

// ---------------------------------------------------------------- publishing

kit::View* SharePublishBase::topHost() {
  // The last visible window lies over everything else.
  const auto& windows = kit::Application::shared().windows();
  // The window list is searched from its end; when every window is hidden, the screen's own view
  // hosts the tips.
  for (auto it = windows.rbegin(); it != windows.rend(); ++it)
    if (!(*it)->isHidden()) return *it;
  return view().get();
}

void SharePublishBase::publishWeibo() {
  // Publishing is refused while a send runs or before the view exists, since the widgets are not
  // there yet.
  if (isSharing_ || !isViewLoaded()) return;
  isSharing_ = true;
  btnPublish_->setEnabled(false);

  const double height = QVSkinFactory::getFullScreenHeight();
  // A clear button from kShieldTop down covers the top window and takes the taps until
  // removeShadow, so the screen underneath cannot be edited or sent again.
  btnShadow_ = std::make_shared<kit::Button>(kit::Rect(0, kShieldTop, 320, height - kShieldTop));
  btnShadow_->setBackgroundColor(kit::Color::clear());
  topHost()->addSubview(btnShadow_);
  processView_ = std::make_shared<QVProgressView>();
  processView_->initWithCenterAndStyle({kTipCenterX, kTipCenterY}, kSendingStyle);
  topHost()->addSubview(processView_);
  processView_->startProgress();

  // The follow choice is acted on before sending, whatever the post's outcome.
  attentionUs();
  // The text is fixed now, tag included, and copied into the delayed call.
  std::string text = sendText();
  if (imageFromAlbum_) {
    // The album photo is prepared after kAlbumPrepareDelay; the stored handle lets viewCancel
    // cancel the call, and the tag lets the destructor cancel it too.
    prepareCall_ = kit::RunLoop::main().after(kAlbumPrepareDelay, [this, text] {
      // The handle is cleared first, so a later viewCancel never cancels a call that has already
      // run.
      prepareCall_ = 0;
      initPublishDataInThread(text);
    }, this);
  } else {
    sendMessage(image_, text);
  }
}

void SharePublishBase::initPublishDataInThread(const std::string& text) {
  // Runs from the main loop through publishWeibo; fullImage_ becomes the album original, its
  // scaled copy or the screen image.
  ajustImageSize();
  sendMessage(fullImage_, text);
}

SharePublishBase::AlbumSendChoice SharePublishBase::albumSendChoice(kit::Size pixels) {
  const double w = pixels.width, h = pixels.height;
  // Zero, negative or NaN sizes, and pictures between 1:2 and 2:1, take the default choice.
  if (!(w > 0) || !(h > 0)) return {};
  if (w / h < 0.5) {
    // Tall pictures are capped at 640 wide: 600 x 2000 goes at full resolution, while 1280 x 3000
    // is scaled to 640 x 1500.
    if (w <= 640) return {AlbumSendChoice::kFullResolution, pixels};
    return {AlbumSendChoice::kScaled, {640, h * 640 / w}};
  }
  if (w / h > 2) {
    // Wide pictures are capped at 960 high: 3000 x 1000 is scaled to 2880 x 960.
    if (h <= 960) return {AlbumSendChoice::kFullResolution, pixels};
    return {AlbumSendChoice::kScaled, {w * 960 / h, 960}};
  }
  return {};
}

void SharePublishBase::ajustImageSize() {
  using Optional = QVPhotoDataDelegate::Optional;
  fullImage_ = image_;
  // Each optional capability is checked before it is used; a source lacking any of them leaves the
  // screen image.
  if (!dataSource_ || !dataSource_->answers(Optional::supportGetImageSize) || !dataSource_->supportGetImageSize() ||
      !dataSource_->answers(Optional::imageSizeAtIndex))
    return;
  const AlbumSendChoice choice = albumSendChoice(dataSource_->imageSizeAtIndex(indexInAlbum_));
  // Without a larger choice, or without a way to read the original, the screen image stays.
  if (choice.kind == AlbumSendChoice::kScreenImage || !dataSource_->answers(Optional::originalImageAtIndex)) return;
  kit::Image original = dataSource_->originalImageAtIndex(indexInAlbum_);
  // An unreadable original is logged and the screen image goes instead.
  if (original.isEmpty()) {
    KIT_LOGE("share: the album photo %d could not be read, sending the screen image", indexInAlbum_);
    return;
  }
  fullImage_ = choice.kind == AlbumSendChoice::kScaled ? UIImageUtils::imageScaleToSize(original, choice.size)
                                                       : original;
}

void SharePublishBase::sendMessage(const kit::Image& picture, const std::string& text) {
  if (!sharePhoto_) {
    // A screen without a sender would wait behind its shield for ever.
    KIT_LOGE("share: no sender for %s", defineShareTypeName().c_str());
    removeShadow();
    rePrepairPublishStatus();
    ShareResultAnimation(kFailedTip);
    return;
  }
  SharePhotoMsgWithImage message;
  message.setImage(picture);
  message.setTxtContent(text);
  // Per the sender contract the message is read at once, so the local copy may go out of scope.
  sharePhoto_->publishWeiboWithImage(message);
}

void SharePublishBase::replaceSender(std::shared_ptr<SharePhotoBase> sender) {
  if (sharePhoto_) {
    // The old sender is detached first, so any outcome it still reports goes nowhere.
    sharePhoto_->setDelegate(nullptr);
    // Its release waits a main-loop turn, because replaceSender can run inside that sender's own
    // callback.
    kit::RunLoop::main().post([old = std::move(sharePhoto_)] {});
  }
  sharePhoto_ = std::move(sender);
  if (sharePhoto_) sharePhoto_->setDelegate(this);
}

template <class Reaction>
void SharePublishBase::onOutcome(SharePhotoBase& sender, Reaction reaction) {
  if (&sender != sharePhoto_.get()) return;  // a sender already let go has nothing to say
  // The reaction may drop the sender and close the screen; both outlive this call.
  kit::RunLoop::main().post([keepSender = sharePhoto_, keepScreen = weak_from_this().lock()] {});
  reaction();
}

void SharePublishBase::sharePhotoSuccess(SharePhotoBase& sender) {
  onOutcome(sender, [&] {
    // The statistic is taken from the sender before the screen lets the sender go.
    saveSuccessStatisticRecord(sender);
    if (delegate_) delegate_->SharePublishSuccess(*this);
    removeShadow();
    isSharing_ = false;
    // isSharing_ is already false, so viewCancel leaves the shield alone and only detaches the
    // sender and pops.
    viewCancel();
  });
}

void SharePublishBase::sharePhotoNetDidNotWork(SharePhotoBase& sender) {
  onOutcome(sender, [&] {
    saveFailedStatisticRecord(sender);
    removeShadow();
    // The screen is re-armed before the tip appears, so the user can retry at once.
    rePrepairPublishStatus();
    SharePublishNetDidNotWork();
  });
}

void SharePublishBase::sharePhotoFailedWithErrorNo(SharePhotoBase& sender, int errorNo) {
  onOutcome(sender, [&] {
    saveFailedStatisticRecord(sender);
    removeShadow();
    rePrepairPublishStatus();
    SharePublishFailedWithErrorNo(errorNo);
  });
}

// A sender serves only one post, so after a failure initSharePhotoClass runs again alongside the
// counter refresh.
void SharePublishBase::rePrepairPublishStatus() {
  isSharing_ = false;
  calculateTextLength();
  initSharePhotoClass();
}

void SharePublishBase::SharePublishNetDidNotWork() { ShareResultAnimation(kNoNetworkTip); }

void SharePublishBase::SharePublishFailedWithErrorNo(int) { ShareResultAnimation(kFailedTip); }

void SharePublishBase::rejectLogin() {
  auto keep = weak_from_this().lock();  // closing may release the screen
  // The stored account is removed before the owner hears of the rejected token, and then the
  // screen closes.
  RemoveUserInfo();
  if (delegate_) delegate_->SharePublishWrongToken(*this);
  viewCancel();
}

void SharePublishBase::rejectLoginOrFail(int errorNo, std::initializer_list<int> rejectedLoginCodes) {
  // Listed codes mean a rejected login. With {5, 7}, errorNo 5 removes the account and closes the
  // screen, while 9 shows the failure tip. The base handler is called directly, bypassing any
  // override.
  if (std::find(rejectedLoginCodes.begin(), rejectedLoginCodes.end(), errorNo) != rejectedLoginCodes.end())
    rejectLogin();
  else
    SharePublishBase::SharePublishFailedWithErrorNo(errorNo);
}

void SharePublishBase::recordShareStatistic(int serviceCode, bool success) {
  // Success is recorded as 1 and failure as 0.
  Statistics::instance().addActionRecorder(ShareRecorder(serviceCode, success ? 1 : 0));
}

namespace {

// A tip of `style` centred on `host`, removed once it has faded.
template <class Tip>
void showFadingTip(kit::View* host, int style) {
  auto tip = std::make_shared<Tip>();
  tip->initWithCenterWithStyle({SharePublishBase::kTipCenterX, SharePublishBase::kTipCenterY}, style);
  host->addSubview(tip);
  std::weak_ptr<Tip> weak = tip;
  // The completion holds the tip only weakly, so no cycle forms; a tip that is already gone is
  // skipped.
  tip->disappearAnimation([weak] {
    if (auto t = weak.lock()) t->removeFromSuperview();
  });
}

}  // namespace

void SharePublishBase::ShareResultAnimation(int style) { showFadingTip<QVSquareTips>(topHost(), style); }

void SharePublishBase::ShareLongResultAnimation(int style) {
  showFadingTip<QVLongTextSquareTips>(topHost(), style);
}

void SharePublishBase::removeShadow() {
  // Each part is checked and reset, so repeated calls do nothing more.
  if (btnShadow_) btnShadow_->removeFromSuperview();
  btnShadow_.reset();
  if (processView_) {
    processView_->stopProgress();
    processView_->removeFromSuperview();
  }
  processView_.reset();
}

// ---------------------------------------------------------------- leaving

void SharePublishBase::stopSendAndCancel() {
  auto keep = weak_from_this().lock();  // closing may release the screen
  // The owner hears of the cancel before the running post is stopped and the screen closes.
  if (delegate_) delegate_->SharePublishCancel(*this);
  if (sharePhoto_) sharePhoto_->stopSharePhoto();
  viewCancel();
}

void SharePublishBase::viewCancel() {
  auto keep = weak_from_this().lock();
  // A pending album preparation would otherwise send after the screen had closed.
  if (prepareCall_) kit::RunLoop::main().cancel(prepareCall_);
  prepareCall_ = 0;
  // The shield is up only during a send.
  if (isSharing_) removeShadow();
  isSharing_ = false;
  // Dropping the sender detaches it, so a late outcome reaches nothing.
  replaceSender(nullptr);
  if (textView_) textView_->resignFirstResponder();
  auto* nav = navigationController();
  if (!nav || nav->topViewController() != this) return;  // already on its way out
  auto animation = QVNavigationAnimation::animationWithNavigation(nav);
  animation->setType(QVNavigationAnimation::kTypeReveal);
  animation->setDirection(0);
  animation->popViewController({});
}
