// kit::View: a rectangle in a tree of views. Geometry in points with the origin at the
// top left of each view's bounds; a view sits in its superview by its centre, bounds
// size and transform (the frame is derived from them). Views are owned by their
// superview through shared_ptr; make them with std::make_shared.
//
// Every property that can be animated lives in LayerState and changes only through its
// setter, which reports the previous state to the change hook (the animation system's
// entry point); the renderer draws presentationState(), which an animation may set apart
// from the model values.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Color.h"
#include "platform/foundation/Geometry.h"
#include "platform/ui/Responder.h"

namespace kit {

class Animation;
class GestureRecognizer;
class GraphicsContext;
class Window;

// How a view's content (an image) fills its bounds. Values are the platform's codes.
enum class ContentMode : int {
  ScaleToFill = 0, ScaleAspectFit = 1, ScaleAspectFill = 2, Redraw = 3, Center = 4,
  Top = 5, Bottom = 6, Left = 7, Right = 8, TopLeft = 9, TopRight = 10, BottomLeft = 11,
  BottomRight = 12,
};

// Which margins and sides of a view follow its superview's size change.
enum AutoresizingMask : unsigned {
  AutoresizingNone = 0,
  AutoresizingFlexibleLeftMargin = 1 << 0,
  AutoresizingFlexibleWidth = 1 << 1,
  AutoresizingFlexibleRightMargin = 1 << 2,
  AutoresizingFlexibleTopMargin = 1 << 3,
  AutoresizingFlexibleHeight = 1 << 4,
  AutoresizingFlexibleBottomMargin = 1 << 5,
};

// The animatable state of a view.
struct LayerState {
  Rect bounds;
  Point center;
  AffineTransform transform;
  double alpha = 1;
  Color backgroundColor;
  double cornerRadius = 0;
  double borderWidth = 0;
  Color borderColor = Color::black();
  bool operator==(const LayerState&) const = default;
};

class View : public Responder, public std::enable_shared_from_this<View> {
 public:
  using ViewPtr = std::shared_ptr<View>;
  // Called after any LayerState property of any view changed, with the state before.
  using ChangeHook = std::function<void(View& view, const LayerState& before)>;

  explicit View(const Rect& frame = {});
  ~View() override;

  // --- Geometry (superview coordinates for frame and center, own for bounds)
  Rect frame() const;
  // Sets centre and bounds size; with a non-identity transform the size is taken as
  // the untransformed size.
  virtual void setFrame(const Rect& frame);
  const Rect& bounds() const { return state_.bounds; }
  virtual void setBounds(const Rect& bounds);
  Point center() const { return state_.center; }
  virtual void setCenter(Point center);
  const AffineTransform& transform() const { return state_.transform; }
  virtual void setTransform(const AffineTransform& t);

  // --- Appearance
  double alpha() const { return state_.alpha; }
  virtual void setAlpha(double alpha);
  bool isHidden() const { return hidden_; }
  virtual void setHidden(bool hidden);
  const Color& backgroundColor() const { return state_.backgroundColor; }
  virtual void setBackgroundColor(const Color& c);
  bool clipsToBounds() const { return clipsToBounds_; }
  void setClipsToBounds(bool clips);
  // A view whose drawn alpha masks this view's whole drawing (background, content,
  // subviews and border): where the mask is transparent this view is not seen. The mask
  // stands outside any view tree (setting it takes it out of its superview) and is
  // placed by its frame in this view's bounds coordinates, like a subview. A plain
  // opaque view masks to its rectangle, a rounded one to its rounded rectangle. Null
  // removes the mask. Drawing only: hit testing ignores it.
  const std::shared_ptr<View>& maskView() const { return maskView_; }
  void setMaskView(std::shared_ptr<View> mask);
  double cornerRadius() const { return state_.cornerRadius; }
  void setCornerRadius(double radius);
  double borderWidth() const { return state_.borderWidth; }
  void setBorderWidth(double width);
  const Color& borderColor() const { return state_.borderColor; }
  void setBorderColor(const Color& c);
  ContentMode contentMode() const { return contentMode_; }
  virtual void setContentMode(ContentMode mode);
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  // This view or the first descendant (depth first) with the tag.
  View* viewWithTag(int tag);

  // --- Interaction
  bool isUserInteractionEnabled() const { return userInteraction_; }
  void setUserInteractionEnabled(bool on) { userInteraction_ = on; }
  // Off (the default): the view itself gets one finger at a time; further fingers still
  // reach its gesture recognisers.
  bool isMultipleTouchEnabled() const { return multipleTouch_; }
  void setMultipleTouchEnabled(bool on) { multipleTouch_ = on; }

  // --- Tree
  View* superview() const { return superview_; }
  const std::vector<ViewPtr>& subviews() const { return subviews_; }
  // The window at the root of this view's tree, or null.
  Window* window() const;
  void addSubview(ViewPtr view);  // on top; moves the view from a former superview
  void insertSubview(ViewPtr view, size_t index);
  void insertSubviewAbove(ViewPtr view, const View* sibling);  // on top when not a sibling
  void insertSubviewBelow(ViewPtr view, const View* sibling);  // at the back when not a sibling
  void removeFromSuperview();
  void bringSubviewToFront(const View* view);
  void sendSubviewToBack(const View* view);
  bool isDescendantOfView(const View* view) const;  // true for the view itself

  // Tree notifications for subclasses.
  virtual void willMoveToSuperview(View* newSuperview) {}
  virtual void didMoveToSuperview() {}
  virtual void willMoveToWindow(Window* newWindow) {}
  virtual void didMoveToWindow() {}
  virtual void didAddSubview(View* subview) {}
  virtual void willRemoveSubview(View* subview) {}

  // --- Layout
  void setNeedsLayout();
  bool needsLayout() const { return needsLayout_; }
  // Runs layoutSubviews on this view (when marked) and then on its subtree.
  void layoutIfNeeded();
  virtual void layoutSubviews() {}
  virtual Size sizeThatFits(Size size) const { return bounds().size; }
  void sizeToFit();  // keeps the origin
  unsigned autoresizingMask() const { return autoresizing_; }
  void setAutoresizingMask(unsigned mask) { autoresizing_ = mask; }
  bool autoresizesSubviews() const { return autoresizesSubviews_; }
  void setAutoresizesSubviews(bool on) { autoresizesSubviews_ = on; }

  // --- Drawing
  // Custom content, drawn in bounds coordinates over the background and under subviews.
  virtual void drawRect(GraphicsContext& context, const Rect& rect) {}
  // Asks for a redraw (views draw from their state each frame; this only wakes the shell).
  void setNeedsDisplay();
  // Bumped by every visible change in any view; the shell redraws when it moves.
  static uint64_t displayGeneration();
  static void markDisplayChanged();

  // --- Coordinates between views of one tree or of different windows (windows share
  // the screen's coordinates). A null view means the root's superview space (screen).
  Point convertPointToView(Point p, const View* view) const;
  Point convertPointFromView(Point p, const View* view) const;
  Rect convertRectToView(const Rect& r, const View* view) const;
  Rect convertRectFromView(const Rect& r, const View* view) const;

  // --- Hit testing (point in this view's coordinates). The default hitTest answers the
  // front-most descendant containing the point, skipping hidden, non-interactive and
  // nearly transparent views; returning null lets the touch fall through to what lies
  // below.
  virtual View* hitTest(Point p, const Event* event);
  virtual bool pointInside(Point p, const Event* event) const;

  // --- Gesture recognisers attached to this view.
  void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
  void removeGestureRecognizer(const GestureRecognizer* recognizer);
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const {
    return recognizers_;
  }

  // --- Responder chain: the owning responder (a view controller) when set, else the
  // superview.
  Responder* nextResponder() const override;
  void setOwningResponder(Responder* responder) { owningResponder_ = responder; }
  Responder* owningResponder() const { return owningResponder_; }

  // --- Animation support
  const LayerState& layerState() const { return state_; }
  // The state as shown now: the model state with the attached animations applied at the
  // clock's current time (or a state set with setPresentationState).
  const LayerState& presentationState() const;
  // What presentationState() would be if the model state were `model`.
  LayerState presentationFrom(const LayerState& model) const;
  void setPresentationState(std::optional<LayerState> state);
  bool hasPresentationState() const { return presentation_.has_value(); }
  static void setChangeHook(ChangeHook hook);

  // --- Layer animations (Animation.h). Adding an animation under a key that is in use
  // removes the earlier one (its delegate hears finished = false); an empty key gets a
  // unique one.
  void addAnimation(std::shared_ptr<Animation> animation, const std::string& key = {});
  void removeAnimation(const std::string& key);
  void removeAllAnimations();
  std::shared_ptr<Animation> animationForKey(const std::string& key) const;
  std::vector<std::string> animationKeys() const;
  // True while an attached animation that blocks interaction is in its active time.
  bool isInteractionBlockedByAnimation() const;

  // Drawn over the subviews (in bounds coordinates): scroll indicators and the like.
  virtual void drawOverSubviews(GraphicsContext& context, const Rect& rect) {}

 protected:
  // Applies a new layer state through the change hook; subclasses with animatable
  // properties of their own use the same path.
  void changeState(const LayerState& next);
  // Edits a copy of the state and applies it through changeState.
  template <class Edit>
  void change(Edit edit) {
    LayerState next = state_;
    edit(next);
    changeState(next);
  }

 private:
  void insertAt(ViewPtr view, size_t index);
  void detachFromSuperview();
  void notifyWindowChange(Window* from, Window* to, bool before);
  void resizeSubviews(Size oldSize);
  // Maps a point between this view's bounds space and its superview's space.
  Point toSuperview(Point p) const;
  Point fromSuperview(Point p) const;

  struct AnimationSlot;
  void finishAnimation(const std::shared_ptr<AnimationSlot>& slot, bool finished);
  void dropAnimations();  // silently, when the view goes

  LayerState state_;
  std::optional<LayerState> presentation_;
  std::vector<std::shared_ptr<AnimationSlot>> animations_;
  mutable LayerState animated_;
  bool hidden_ = false;
  bool clipsToBounds_ = false;
  bool userInteraction_ = true;
  bool multipleTouch_ = false;
  bool needsLayout_ = true;
  bool autoresizesSubviews_ = true;
  unsigned autoresizing_ = AutoresizingNone;
  ContentMode contentMode_ = ContentMode::ScaleToFill;
  int tag_ = 0;
  View* superview_ = nullptr;
  Responder* owningResponder_ = nullptr;
  std::vector<ViewPtr> subviews_;
  std::shared_ptr<View> maskView_;
  std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
};

using ViewPtr = std::shared_ptr<View>;

}  // namespace kit
