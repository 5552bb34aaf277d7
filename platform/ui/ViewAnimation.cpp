/*
 * Turns the view changes made inside an animation block into layer animations, and shows view
 * swaps and content changes as a flip. While a block runs, a change hook records each changed
 * view's model and presentation state as it was before its first change. After the block, each
 * animated key whose value differs gets a BasicAnimation from the old value to the new one. Nested
 * blocks each collect their own changes and report them outward, so enclosing blocks start from
 * the nested result and do not animate it again. A shared CompletionGroup calls the completion
 * once every animation it delegates for has stopped.
 */
#include "platform/ui/ViewAnimation.h"

#include <algorithm>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Renderer.h"

namespace kit {

namespace {

// Read by every entry point; when false, blocks apply their changes without animating, and the
// change hook folds those changes into enclosing blocks instead of recording them.
bool gEnabled = true;

// The only properties compared and animated; a change to any other property of a captured view is
// applied but never animated.
const char* const kAnimatedKeys[] = {"bounds", "position", "transform", "opacity",
                                     "backgroundColor", "cornerRadius", "borderWidth",
                                     "borderColor"};

// One view changed in a block, with its state before the block's first change to it.
struct Captured {
  std::weak_ptr<View> view;
  LayerState before;       // model state before the block
  LayerState shownBefore;  // presentation before the block
  // Kept so that capture can work out the net change this block made, even after absorb has
  // rewritten before and shownBefore.
  LayerState origin;       // model state before the block, never adjusted
};

// The changes of the blocks being run (nested blocks each keep their own).
std::vector<std::vector<Captured>*>& captureStack() {
  // Innermost block last; onChange records into back() only.
  static std::vector<std::vector<Captured>*> stack;
  return stack;
}

// A change that an enclosing block must not animate (made by a nested block, or with
// animations off): the enclosing blocks take its result as their starting value.
void absorb(View& view, const LayerState& from, const LayerState& to) {
  // Walks every open block's list, so a change reaches all enclosing levels at once.
  for (auto* list : captureStack())
    for (auto& c : *list) {
      if (c.view.lock().get() != &view) continue;
      for (const char* key : kAnimatedKeys) {
        auto a = valueForKeyPath(from, key), b = valueForKeyPath(to, key);
        // Keys missing on either side or left unchanged are skipped, so unrelated pending starting
        // values stay as they are.
        if (!a || !b || *a == *b) continue;
        setValueForKeyPath(c.before, key, *b);
        setValueForKeyPath(c.shownBefore, key, *b);
      }
    }
}

void onChange(View& view, const LayerState& before) {
  auto& stack = captureStack();
  // With no block running, changes go through untouched.
  if (stack.empty()) return;
  if (!gEnabled) {
    absorb(view, before, view.layerState());
    return;
  }
  auto& list = *stack.back();
  // Only the first change of a view in a block is recorded, so `before` holds the state from
  // before the block, not from before its last change.
  for (auto& c : list)
    if (c.view.lock().get() == &view) return;
  list.push_back({view.weak_from_this(), before, view.presentationFrom(before), before});
}

// Runs `block` while collecting the views it changes.
std::vector<Captured> capture(const ViewAnimation::Block& block, bool layout) {
  std::vector<Captured> list;
  auto& stack = captureStack();
  // The hook is installed by the outermost block only and removed when that block ends, so nested
  // blocks share it.
  if (stack.empty()) View::setChangeHook(onChange);
  stack.push_back(&list);
  if (block) block();
  if (layout) {
    // The layout the block asked for happens now, so the frames it sets animate too.
    for (Window* w : Application::shared().windows()) w->layoutIfNeeded();
    // Indexed on purpose: layoutIfNeeded can change more views, and onChange then appends to
    // `list` while this loop runs, so the new entries are laid out too.
    for (size_t i = 0; i < list.size(); ++i)
      if (auto v = list[i].view.lock()) (v->superview() ? v->superview() : v.get())->layoutIfNeeded();
  }
  // Popped before the absorb below, so only the enclosing lists are rewritten and this block keeps
  // its own starting values.
  stack.pop_back();
  if (stack.empty()) View::setChangeHook(nullptr);
  // A nested block animates its own changes; the blocks around it leave them alone.
  for (auto& c : list)
    if (auto v = c.view.lock()) absorb(*v, c.origin, v->layerState());
  return list;
}

// Bits 16 to 19 pick the curve; for example ViewAnimationOptionCurveEaseOut is 2 << 16, so the
// switch sees 2 and returns easeOut. Any value not listed falls back to ease-in-ease-out.
TimingFunction curveOf(unsigned options) {
  switch ((options >> 16) & 0xF) {
    case 1: return TimingFunction::easeIn();
    case 2: return TimingFunction::easeOut();
    case 3: return TimingFunction::linear();
    default: return TimingFunction::easeInEaseOut();
  }
}

// Calls the completion once all of its animations stopped.
class CompletionGroup : public AnimationDelegate {
 public:
  CompletionGroup(int count, ViewAnimation::Completion completion)
      : remaining_(count), completion_(std::move(completion)) {}
  void animationDidStop(Animation&, bool finished) override {
    // Sticky: one animation stopped early makes the whole group report false.
    finished_ = finished_ && finished;
    // With count 3, the third stop brings remaining_ to 0, and the completion gets true only if
    // all three finished.
    if (--remaining_ == 0 && completion_) {
      // Moved out and cleared before the call, so the completion runs once even if more stops
      // arrive.
      auto c = std::move(completion_);
      completion_ = nullptr;
      c(finished_);
    }
  }

 private:
  int remaining_;
  bool finished_ = true;
  ViewAnimation::Completion completion_;
};

void completeLater(ViewAnimation::Completion completion) {
  // Deferred to the main run loop, so the completion never runs inside the caller's call, and it
  // always reports true.
  if (completion) RunLoop::main().post([c = std::move(completion)] { c(true); });
}

}  // namespace

void ViewAnimation::setAnimationsEnabled(bool enabled) { gEnabled = enabled; }
bool ViewAnimation::areAnimationsEnabled() { return gEnabled; }

// Saves and restores the flag, so a nested call leaves an outer disabled state as it found it.
void ViewAnimation::performWithoutAnimation(const Block& changes) {
  bool was = gEnabled;
  gEnabled = false;
  if (changes) changes();
  gEnabled = was;
}

void ViewAnimation::animate(double duration, const Block& animations, Completion completion) {
  animate(duration, 0, 0, animations, std::move(completion));
}

void ViewAnimation::animate(double duration, double delay, unsigned options,
                            const Block& animations, Completion completion) {
  bool layout = options & ViewAnimationOptionLayoutSubviews;
  // A zero or negative duration is handled like animations being off.
  if (!gEnabled || duration <= 0) {
    // Inside another block the changes are still kept out of that block's animations.
    if (captureStack().empty()) {
      if (animations) animations();
    } else {
      // Captured with no layout pass, only so the enclosing blocks absorb these changes as their
      // new starting values.
      capture(animations, false);
    }
    completeLater(std::move(completion));
    return;
  }
  std::vector<Captured> changed = capture(animations, layout);

  struct Pending {
    ViewPtr view;
    std::string key;
    std::shared_ptr<BasicAnimation> animation;
  };
  std::vector<Pending> pending;
  // A negative delay is treated as none.
  double begin = Clock::now() + std::max(0.0, delay);
  for (auto& c : changed) {
    ViewPtr view = c.view.lock();
    if (!view) continue;
    const LayerState& now = view->layerState();
    // The current-state option starts from what was on screen before the block instead of from the
    // model, so an animation already in flight continues from where it shows.
    const LayerState& from =
        (options & ViewAnimationOptionBeginFromCurrentState) ? c.shownBefore : c.before;
    for (const char* key : kAnimatedKeys) {
      auto a = valueForKeyPath(from, key), b = valueForKeyPath(now, key);
      if (!a || !b || *a == *b) continue;
      // Equal values here mean the key was not changed by this block; this also skips keys that a
      // nested block or a disabled change already set, since absorb wrote their result into
      // before.
      if (valueForKeyPath(c.before, key) == b) continue;  // not changed by the block
      auto anim = BasicAnimation::make(key);
      anim->fromValue = *a;
      anim->toValue = *b;
      anim->duration = duration;
      anim->beginTime = begin;
      anim->timingFunction = curveOf(options);
      // Waiting out the delay shows the old value.
      anim->fillMode = FillMode::Backwards;
      // By default animated views stop taking touches until their animations stop.
      anim->blocksInteraction = !(options & ViewAnimationOptionAllowUserInteraction);
      pending.push_back({view, key, anim});
    }
  }
  // Nothing differed (for example the block set a value to what it already was), yet the
  // completion still runs.
  if (pending.empty()) {
    completeLater(std::move(completion));
    return;
  }
  // Everything is collected before any animation is added, so the group knows its full count
  // before its first stop can arrive.
  auto group = std::make_shared<CompletionGroup>(int(pending.size()), std::move(completion));
  for (auto& p : pending) {
    p.animation->delegate = group;
    p.view->addAnimation(p.animation, p.key);
  }
}

namespace {

// The first half of a flip: a picture of the old face narrowing to nothing, over `host`.
void flipAway(View& parent, const Rect& frame, const Image& face, double duration, size_t index) {
  auto snapshot = std::make_shared<ImageView>(frame);
  snapshot->setImage(face);
  // Placed at index + 1, right above the view now at `index`, so the snapshot covers it during the
  // first half.
  parent.insertSubview(snapshot, index + 1);
  auto away = BasicAnimation::make("transform.scale.x");
  away->fromValue = 1.0;
  away->toValue = 0.0;
  away->duration = duration / 2;
  away->timingFunction = TimingFunction::easeIn();
  // Forwards fill with no removal keeps the snapshot collapsed after the half, until the timer
  // below takes it away.
  away->fillMode = FillMode::Forwards;
  away->removedOnCompletion = false;
  snapshot->addAnimation(away, "flip");
  // Gone once the whole flip has run.
  std::weak_ptr<ImageView> weak = snapshot;
  // Held weakly, so a snapshot already removed by other code is simply skipped.
  RunLoop::main().after(duration, [weak] {
    if (auto s = weak.lock()) s->removeFromSuperview();
  });
}

void flipIn(const ViewPtr& view, double duration, ViewAnimation::Completion completion) {
  auto in = KeyframeAnimation::make("transform.scale.x");
  // Held at zero width through the first half while the snapshot turns away, then opens to full
  // width in the second half.
  in->values = {0.0, 0.0, 1.0};
  in->keyTimes = {0, 0.5, 1};
  in->duration = duration;
  in->blocksInteraction = true;
  // The completion fires when this one animation stops, not when the snapshot is removed.
  in->delegate = std::make_shared<CompletionGroup>(1, std::move(completion));
  view->addAnimation(in, "flip");
}

size_t indexIn(View& parent, const View* child) {
  auto& subs = parent.subviews();
  for (size_t i = 0; i < subs.size(); ++i)
    if (subs[i].get() == child) return i;
  // Returns the count when the child is absent, so an insert at that index lands on top.
  return subs.size();
}

bool isFlip(unsigned options) {
  // Bits 20 to 23 hold the transition; 1 and 2 are the two flip options, and any other value gives
  // no flip.
  unsigned t = (options >> 20) & 0xF;
  return t == 1 || t == 2;
}

}  // namespace

void ViewAnimation::transitionFromView(const ViewPtr& from, const ViewPtr& to, double duration,
                                       unsigned options, Completion completion) {
  if (!from || !to) return;
  View* parent = from->superview();
  // The old face is drawn before `from` leaves its superview; with animations off, no duration, no
  // flip or no superview the image stays empty and the swap is done without animation.
  Image face = gEnabled && duration > 0 && isFlip(options) && parent
                   ? renderViewToImage(*from, 2)
                   : Image();
  // Without a superview `to` is not inserted anywhere.
  if (parent) {
    size_t index = indexIn(*parent, from.get());
    parent->insertSubview(to, index);
    from->removeFromSuperview();
  }
  if (face.isEmpty()) {
    completeLater(std::move(completion));
    return;
  }
  // Looked up again after the swap so the snapshot goes right above `to`.
  size_t index = indexIn(*parent, to.get());
  flipAway(*parent, from->frame(), face, duration, index);
  flipIn(to, duration, std::move(completion));
}

void ViewAnimation::transitionWithView(const ViewPtr& view, double duration, unsigned options,
                                       const Block& animations, Completion completion) {
  if (!view) return;
  View* parent = view->superview();
  Image face = gEnabled && duration > 0 && isFlip(options) && parent
                   ? renderViewToImage(*view, 2)
                   : Image();
  // The content changes happen with animations off, so only the flip is seen.
  performWithoutAnimation(animations);
  if (face.isEmpty()) {
    completeLater(std::move(completion));
    return;
  }
  flipAway(*parent, view->frame(), face, duration, indexIn(*parent, view.get()));
  flipIn(view, duration, std::move(completion));
}

}  // namespace kit
