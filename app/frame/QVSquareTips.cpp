/*
 * Builds two toasts from fixed style tables: QVSquareTips fills a 100-point square with a symbol
 * above a localized word, and QVLongTextSquareTips measures its text first and sizes itself around
 * it. Both use the same background and label builders and the same fade, and differ only in the
 * pause before it. initWithCenterWithStyle records the style, and initSubviews then reads it back
 * to pick the table row.
 */
#include "app/frame/QVSquareTips.h"

#include <algorithm>
#include <sstream>

#include "app/frame/QVLabel.h"
#include "app/frame/QVSkinFactory.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/ViewAnimation.h"

namespace {

struct SquareStyle {
  const char* symbol;
  const char* text;
};
// Styles 1..10; any other style shows the background alone.
constexpr SquareStyle kSquareStyles[] = {
    {"square_succeed.png", "发送成功"},       {"square_failed.png", "发送失败"},
    {"square_exclamation.png", "无网络"},     {"square_exclamation.png", "连接超时"},
    {"square_succeed.png", "分享成功"},       {"square_exclamation.png", "太频繁"},
    {"square_succeed.png", "谢谢反馈"},       {"square_succeed.png", "已关注"},
    {"square_failed.png", "关注失败"},       {"square_exclamation.png", "加载失败"},
};

struct LongStyle {
  const char* text;
  int lines;
};
// Styles 1..5; any other style shows no text on one line.
constexpr LongStyle kLongStyles[] = {
    {"发送频繁", 2},
    {"图片尺寸非法", 1},
    {"非法token", 1},
    {"请安装Yomi或升级到最新版本", 1},
    {"请安装Pallowin或升级到最新版本", 1},
};

// Maps a 1-based style to its row. For the 10-entry square table, style 3 gives table[2], and
// style 0 or 11 gives null, which callers treat as no symbol and no text.
template <size_t N, class T>
const T* styleEntry(const T (&table)[N], int style) {
  return (style >= 1 && style <= int(N)) ? &table[style - 1] : nullptr;
}

constexpr double kFontSize = 16;
constexpr double kFadeDuration = 0.5;

kit::Font toastFont() { return kit::Font::boldSystemFont(kFontSize); }

}  // namespace

// The bounds are set before the centre, so the 100-point square is what gets centred on `center`,
// not a zero-size view.
void QVSquareTips::initWithCenterWithStyle(kit::Point center, int style) {
  style_ = style;
  setBounds({0, 0, kSide, kSide});
  setCenter(center);
  initSubviews();
}

// Made at the current bounds and stretched with 9-point caps, so the rounded corners keep their
// size at any toast size; the long toast sets its frame again after sizing itself.
std::shared_ptr<kit::ImageView> QVSquareTips::makeBackground() {
  auto view = std::make_shared<kit::ImageView>(bounds());
  view->setCapInsets({9, 9, 9, 9});
  view->setImage(QVSkinFactory::getResourceImage("square_bg.png"));
  return view;
}

std::shared_ptr<QVLabel> QVSquareTips::makeDescription(const std::string& text) {
  auto label = std::make_shared<QVLabel>();
  label->setFont(toastFont());
  label->setTextColor(kit::Color::white());
  label->setBackgroundColor(kit::Color::clear());
  label->setLabelAlignment(1);
  label->setText(text);
  return label;
}

// With side 100, the symbol is centred at (50, 33.3) and the 16-point-high text at (50, 75); an
// unknown style leaves an empty image and empty text over the background.
void QVSquareTips::initSubviews() {
  const SquareStyle* look = styleEntry(kSquareStyles, style_);
  double w = bounds().width(), h = bounds().height();
  background_ = makeBackground();
  addSubview(background_);
  symbol_ = std::make_shared<kit::ImageView>(
      look ? QVSkinFactory::getResourceImage(look->symbol) : kit::Image());
  symbol_->setCenter({w * 0.5, h / 3});
  addSubview(symbol_);
  description_ = makeDescription(look ? kit::Bundle::localizedString(look->text) : std::string());
  description_->setFrame({0, 0, w, 16});
  description_->setCenter({w * 0.5, h * 0.75});
  addSubview(description_);
}

// Fades alpha to 0 over 0.5 s after `delay`, letting touches through meanwhile; an empty block is
// skipped.
void QVSquareTips::fadeOut(double delay, std::function<void()> block) {
  kit::ViewAnimation::animate(
      kFadeDuration, delay, kit::ViewAnimationOptionAllowUserInteraction, [this] { setAlpha(0); },
      [block](bool) {
        if (block) block();
      });
}

void QVSquareTips::disappearAnimation(std::function<void()> block) { fadeOut(1.0, std::move(block)); }

void QVLongTextSquareTips::initWithCenterWithStyle(kit::Point center, int style) {
  style_ = style;
  // The centre is kept because the size is known only after initSubviews has measured the text.
  viewCenter_ = center;
  const LongStyle* look = styleEntry(kLongStyles, style);
  // Unknown styles get one line, so the size formulas in initSubviews still hold.
  lineCount_ = look ? look->lines : 1;
  initSubviews();
}

void QVLongTextSquareTips::initSubviews() {
  const LongStyle* look = styleEntry(kLongStyles, style_);
  std::string text = look ? kit::Bundle::localizedString(look->text) : std::string();

  // The widest line, and the height of the text set on one line.
  double textWidth = 0;
  // The width is that of the widest line between '\n' characters, and the height is that of the
  // text joined onto one line. A text "ab\ncd" measures "ab" and "cd" for width and "ab cd" for
  // height.
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    textWidth = std::max(textWidth, kit::measureText(line, toastFont()).width);
  std::string oneLine = text;
  std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
  double textHeight = kit::measureText(oneLine, toastFont()).height;

  kit::Image symbolImage = QVSkinFactory::getResourceImage("square_exclamation.png");
  double symbolHeight = symbolImage.size().height;
  // With line height t, two lines and symbol height s, the toast is 2t + s + 60 high: 20 above the
  // symbol, 20 between symbol and text, and 20 below the text. The width is 20 more than the
  // widest line.
  setBounds({0, 0, textWidth + 20, textHeight * lineCount_ + symbolHeight + 60});
  setCenter(viewCenter_);
  double w = bounds().width(), h = bounds().height();

  background_ = makeBackground();
  background_->setFrame({0, 0, w, h});
  addSubview(background_);
  symbol_ = std::make_shared<kit::ImageView>(symbolImage);
  symbol_->setCenter({w * 0.5, symbolHeight * 0.5 + 20});
  addSubview(symbol_);
  description_ = makeDescription(text);
  description_->setFrame({0, 0, w, h});
  description_->setLineBreakMode(kit::LineBreakMode::WordWrap);
  description_->setNumberOfLines(lineCount_);
  // The text block starts at s + 40, so its centre is s + 40 + lines·t/2; with t = 19 and two
  // lines that is s + 59.
  description_->setCenter({w * 0.5, symbolHeight + 40 + lineCount_ * textHeight * 0.5});
  addSubview(description_);
}

// Pauses 1.5 s, against 1.0 s for the square toast, before the same 0.5 s fade.
void QVLongTextSquareTips::disappearAnimation(std::function<void()> block) {
  fadeOut(1.5, std::move(block));
}
