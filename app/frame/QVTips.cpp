/*
 * Builds self-removing tip banners. doinit looks the type up in a fixed table, setImage sizes the
 * tip to the stretched skin image, and setDescription then widens the tip to the text and centres
 * the label vertically in the height the image gave. initWithTypeAndFrame schedules removeTips on
 * the main run loop; clearTips cancels that and removes the tip at once. The tip must already be
 * owned by a shared_ptr, because shared_from_this is called.
 */
#include "app/frame/QVTips.h"

#include "app/frame/QVImageView.h"
#include "app/frame/QVLabel.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/TextLayout.h"

namespace {

constexpr const char* kCommonTips = "common_tips.png";

struct TipType {
  const char* image;
  const char* text;
};
// Types 0..19; any other type shows the common background alone.
constexpr TipType kTypes[] = {
    {"photo_silder.png", "滑动进相册"},
    {kCommonTips, "请安装Yomi或升级到最新版本"},
    {kCommonTips, "请安装Pallowin或升级到最新版本"},
    {kCommonTips, "关闭"},
    {kCommonTips, "打开"},
    {kCommonTips, "自动"},
    {kCommonTips, "常亮"},
    {kCommonTips, "未检测到人脸"},
    {kCommonTips, "按住查看原图"},
    {kCommonTips, "点击屏幕查看原图"},
    {kCommonTips, "夜景不支持缩放"},
    {kCommonTips, "高清自拍不支持缩放"},
    {kCommonTips, "Manga不支持缩放"},
    {kCommonTips, "非Vistrel拍摄照片，无法删除"},
    {kCommonTips, "无去噪"},
    {kCommonTips, "低去噪"},
    {kCommonTips, "中去噪"},
    {kCommonTips, "高去噪"},
    {kCommonTips, "已打开"},
    {kCommonTips, "已关闭"},
};
constexpr int kTypeCount = sizeof(kTypes) / sizeof(kTypes[0]);

constexpr double kDefaultDelay = 2;
constexpr int kTipStyle = 11;
constexpr int kLargeTipStyle = 18;

kit::Size textSize(const std::string& text, int style) {
  return kit::measureText(text, QVLabel::fontOfLabelStyle(style));
}

void setWidth(kit::View& view, double width) {
  kit::Rect f = view.frame();
  view.setFrame({f.origin.x, f.origin.y, width, f.size.height});
}

}  // namespace

QVTips::~QVTips() = default;

void QVTips::initWithTypeAndOffset(int type, kit::Point origin) {
  initWithTypeAndOffsetWithtimes(type, origin, int(kDefaultDelay));
}

void QVTips::initWithTypeAndOffsetWithtimes(int type, kit::Point origin, int seconds) {
  setDelayTime(seconds);
  // The 20 x 20 size lasts only until setImage replaces it with the image's size.
  initWithTypeAndFrame(type, {origin.x, origin.y, 20, 20});
}

void QVTips::initWithTypeAndFrame(int type, const kit::Rect& frame) {
  setFrame(frame);
  doinit(type);
  // The closure holds a strong reference, so the tip survives until its removal even after every
  // other owner has let go.
  auto self = std::static_pointer_cast<QVTips>(shared_from_this());
  scheduled_ = true;
  removal_ = kit::RunLoop::main().after(time_, [self] {
    self->scheduled_ = false;
    self->removeTips();
  }, this);
}

void QVTips::doinit(int type) {
  // Types 0..19 take their row; a type such as 20 or -1 gets the common background and no label at
  // all.
  if (type >= 0 && type < kTypeCount) {
    setImage(kTypes[type].image);
    setDescription(kit::Bundle::localizedString(kTypes[type].text));
  } else {
    setImage(kCommonTips);
  }
}

void QVTips::applyImage(const std::string& name, const kit::EdgeInsets& caps) {
  // The image view is made once, and later calls only swap its image. The tip's size becomes the
  // stretched image's size at the same origin.
  if (!imageView_) {
    imageView_ = std::make_shared<QVImageView>(bounds());
    addSubview(imageView_);
  }
  imageView_->setImageNameResizableImageWithCapInsets(name, caps);
  kit::Size size = imageView_->image().size();
  kit::Rect f = frame();
  setFrame({f.origin.x, f.origin.y, size.width, size.height});
  imageView_->setFrame(bounds());
}

void QVTips::setImage(const std::string& name) { applyImage(name, {10, 5, 10, 5}); }

// Style and alignment apply only when the label is first made; a later call with other values
// returns the same label unchanged.
QVLabel& QVTips::ensureLabel(int style, int alignment) {
  if (!label_) {
    label_ = std::make_shared<QVLabel>(bounds());
    label_->setLabelStyle(style);
    label_->setLabelAlignment(alignment);
    addSubview(label_);
  }
  return *label_;
}

void QVTips::setDescription(const std::string& text) {
  QVLabel& label = ensureLabel(kTipStyle, 1);
  label.setText(text);
  // A text 100 wide makes the tip 118 wide. With a height of 30 and a text 16 high, the label
  // spans the full width at y = 7.
  kit::Size size = textSize(text, kTipStyle);
  setWidth(*this, size.width + 18);
  if (imageView_) imageView_->setFrame(bounds());
  double height = bounds().height();
  label.setFrame({0, (height - size.height) / 2, bounds().width(), size.height});
}

std::string QVTips::description() const { return label_ ? label_->text() : std::string(); }

void QVTips::removeTips() {
  // removed_ makes every call after the first do nothing, whether the scheduled removal or
  // clearTips comes first.
  if (removed_) return;
  removed_ = true;
  auto keep = weak_from_this().lock();  // the delegate may drop the last reference
  removeFromSuperview();
  if (delegate_) delegate_->tipsWillRemove(*this);
}

void QVTips::clearTips() {
  // The scheduled removal may hold the last reference: cancelling it must not free the
  // tip before it has removed itself.
  auto keep = weak_from_this().lock();
  if (scheduled_) {
    kit::RunLoop::main().cancel(removal_);
    scheduled_ = false;
  }
  // Called non-virtually, so a subclass that delays its own removeTips is still removed at once
  // here.
  QVTips::removeTips();
}

void QVTipsLarge::setImage(const std::string& name) { applyImage(name, {10, 5, 10, 10}); }

void QVTipsLarge::setDescription(const std::string& text) {
  QVLabel& label = ensureLabel(kLargeTipStyle, 0);
  label.setText(text);
  kit::Size size = textSize(text, kLargeTipStyle);
  if (!waitView_) {
    waitView_ = std::make_shared<QVImageView>(std::string("silder_jiantou.png"));
    addSubview(waitView_);
  }
  double arrowWidth = waitView_->bounds().width();
  // The arrow's centre x is half its width rounded down, which puts the arrow at the left edge, 23
  // points down.
  waitView_->setCenter({double(int(arrowWidth / 2)), 23});
  waitView_->setHidden(false);
  // An arrow 20 wide and a text 100 wide give 100 + 9 + 20 + 2 = 131; the label starts 2 points
  // right of the arrow.
  setWidth(*this, size.width + 9 + arrowWidth + 2);
  if (imageView_) imageView_->setFrame(bounds());
  double height = bounds().height();
  label.setFrame({arrowWidth + 2, (height - size.height) / 2, bounds().width(), size.height});
}
