/*
 * A reflection view keeps an image view just under its own bounds and, on every layout, renders
 * itself with cairo into a flipped bitmap with a fading mask that becomes that image; the height
 * and offset setters only ask for a new layout. The label button puts its caption label inside
 * such a view, so the caption and its reflection are built together in setStyle, and setLabelText
 * asks for a new layout so the mirrored text follows the new text.
 */
#include "app/frame/QVReflectionView.h"

#include <cairo.h>

#include <cmath>

#include "app/frame/QVLabel.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"

QVReflectionView::QVReflectionView(const kit::Rect& frame) : QVNotTouchView(frame) {
  reflection_ = std::make_shared<kit::ImageView>();
  // Starting alpha; setReflectionAlpha overwrites it.
  reflection_->setAlpha(0.5);
  addSubview(reflection_);
}

void QVReflectionView::setReflectionHeight(double height) {
  reflectionHeight_ = height;
  setNeedsLayout();
}

void QVReflectionView::setReflectionOffset(double offset) {
  reflectionOffset_ = offset;
  setNeedsLayout();
}

void QVReflectionView::layoutSubviews() {
  kit::Rect b = bounds();
  // For 60 x 15 bounds, offset 2 and height 60, the reflection's frame is (0, 17, 60, 60).
  reflection_->setFrame({b.x(), b.y() + b.height() + reflectionOffset_, b.width(), reflectionHeight_});
  updateReflection();
}

void QVReflectionView::updateReflection() { reflection_->setImage(reflectedImage()); }

kit::Image QVReflectionView::reflectedImage() {
  double s = kit::Screen::main().scale();
  if (s <= 0) s = 1;
  kit::Size rs = reflection_->bounds().size;
  // The bitmap is in pixels: at scale 2 a 60 x 15 reflection needs 120 x 30.
  int w = int(std::lround(s * rs.width)), h = int(std::lround(s * rs.height));
  if (w <= 0 || h <= 0) return {};
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  kit::Image out;
  if (cairo_status(cr) == CAIRO_STATUS_SUCCESS) {
    // Bitmap row 0 shows the view's bottom row: y' = s * (H - y).
    cairo_push_group(cr);
    cairo_translate(cr, 0, s * bounds().height());
    // With y' = s·(H − y), the view's bottom edge lands on row 0 and only the lowest h pixel rows
    // fit in the bitmap.
    cairo_scale(cr, s, -s);
    kit::renderViewContents(*this, cr, s);
    cairo_pop_group_to_source(cr);
    cairo_identity_matrix(cr);
    // Alpha runs from 1 at row 0 to 0 at row h, so row h/2 keeps half its alpha.
    cairo_pattern_t* mask = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgba(mask, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(mask, 1, 0, 0, 0, 0);
    cairo_mask(cr, mask);
    cairo_pattern_destroy(mask);
    // The surface's pending drawing is flushed before its bytes are read into the image.
    cairo_surface_flush(surface);
    out = kit::Image::fromBytes(cairo_image_surface_get_data(surface), w, h,
                                size_t(cairo_image_surface_get_stride(surface)),
                                kit::PixelLayout::BGRAPremultiplied, s);
  }
  // Both objects are released on every path; when the status check fails, out stays empty.
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return out;
}

namespace {

struct ReflectionStyle {
  double centerY;
  double height, offset, alpha;
};
// Indexed by style − 1.
constexpr ReflectionStyle kStyles[] = {
    {44, 15, 0, 0.5},   // style 1
    {60, 15, -10, 0.5}, // style 2
};
constexpr double kCaptionHeight = 15;

}  // namespace

QVReflectionLabelButton::QVReflectionLabelButton(const kit::Rect& frame) : QVButton(frame) {
  // enabled_ starts false, so this call passes the no-change check and sets alpha 1 and touches
  // on.
  setEnabled(true);
  label_ = std::make_shared<QVLabel>();
}

void QVReflectionLabelButton::setStyle(int style) {
  // Any other value returns before anything is built.
  if (style != 1 && style != 2) return;
  const ReflectionStyle& look = kStyles[style - 1];
  double width = bounds().width();
  reflection_ = std::make_shared<QVReflectionView>(kit::Rect(0, 0, width, kCaptionHeight));
  // Style 1 puts the 15-point caption strip's centre at y 44, so it spans 36.5 to 51.5.
  reflection_->setCenter({reflection_->center().x, look.centerY});
  reflection_->setReflectionHeight(look.height);
  reflection_->setReflectionOffset(look.offset);
  reflection_->setReflectionAlpha(look.alpha);
  label_->setFrame({0, 0, width, kCaptionHeight});
  if (style == 1) {
    label_->setLabelStyle(24);
  } else {
    // The system font at the same size is used when the named font is not available.
    label_->setFont(kit::Font::fontWithName("HiraKakuProN-W6", 9).value_or(kit::Font::systemFont(9)));
    label_->setTextColor(kit::Color::white());
    label_->setBackgroundColor(kit::Color::clear());
    label_->setShadowColor(kit::Color::black());
    label_->setShadowOffset({0, -1});
  }
  label_->setLabelAlignment(1);
  reflection_->addSubview(label_);
  addSubview(reflection_);
}

void QVReflectionLabelButton::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  setAlpha(enabled ? 1.0 : 0.5);
  setUserInteractionEnabled(enabled);
}

void QVReflectionLabelButton::setLabelText(const std::string& text) {
  label_->setText(text);
  // reflection_ is null until setStyle has run.
  if (reflection_) reflection_->setNeedsLayout();
}

std::string QVReflectionLabelButton::labelText() const { return label_->text(); }
