/*
 * Evaluates timed animations on a view's layer state and tracks the animations attached to views.
 * Values are read and written through string key paths, and transform sub-keys split the matrix
 * into scale, rotation and translation, then rebuild it. Duration, repeats, autoreverse and a
 * cubic timing curve turn local time into progress in 0..1. The basic, keyframe and group kinds
 * then turn progress into values. Views keep one slot per key with absolute begin and end times.
 * Presentation is recomputed from the model on request, while main-loop calls deliver start and
 * stop callbacks.
 */
#include "platform/ui/Animation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/View.h"

namespace kit {

// --- Timing

TimingFunction::TimingFunction(double x1, double y1, double x2, double y2)
    : x1_(x1), y1_(y1), x2_(x2), y2_(y2) {}

// The curve runs from (0,0) through (x1,y1) and (x2,y2) to (1,1). With both control points on the
// diagonal y equals x, so t is returned as it is. Sixty halvings narrow u well past double
// precision.
double TimingFunction::evaluate(double t) const {
  t = std::clamp(t, 0.0, 1.0);
  if (x1_ == y1_ && x2_ == y2_) return t;  // a straight line
  auto bez = [](double a, double b, double u) {
    double v = 1 - u;
    return 3 * v * v * u * a + 3 * v * u * u * b + u * u * u;
  };
  // Solve x(u) = t by bisection (x is monotone for control x in 0..1), then answer y(u).
  double lo = 0, hi = 1, u = t;
  for (int i = 0; i < 60; ++i) {
    u = (lo + hi) / 2;
    if (bez(x1_, x2_, u) < t) lo = u;
    else hi = u;
  }
  return bez(y1_, y2_, u);
}

// --- Values

namespace {

struct Decomposed {
  double sx = 1, sy = 1, rotation = 0, tx = 0, ty = 0;
};

// Example: x scale is the length of the first column and y scale is the determinant over it, so
// scaling by 2 and 3 gives sx 2, rotation 0, sy 6/2 = 3, and a mirror gives a negative sy.
Decomposed decompose(const AffineTransform& m) {
  Decomposed d;
  d.sx = std::hypot(m.a, m.b);
  d.rotation = d.sx > 0 ? std::atan2(m.b, m.a) : 0;
  d.sy = d.sx > 0 ? (m.a * m.d - m.b * m.c) / d.sx : std::hypot(m.c, m.d);
  d.tx = m.tx;
  d.ty = m.ty;
  return d;
}

AffineTransform compose(const Decomposed& d) {
  double cs = std::cos(d.rotation), sn = std::sin(d.rotation);
  return {d.sx * cs, d.sx * sn, -d.sy * sn, d.sy * cs, d.tx, d.ty};
}

double lerp(double a, double b, double t) { return a + (b - a) * t; }

// The part of a transform a sub-key path names.
double* transformPart(Decomposed& d, const std::string& key) {
  if (key == "transform.scale.x") return &d.sx;
  if (key == "transform.scale.y") return &d.sy;
  if (key == "transform.rotation" || key == "transform.rotation.z") return &d.rotation;
  if (key == "transform.translation.x") return &d.tx;
  if (key == "transform.translation.y") return &d.ty;
  return nullptr;
}

// Numbers and points are summed and transforms concatenated. For any other pair, including
// mismatched types, the second value wins.
AnimationValue add(const AnimationValue& a, const AnimationValue& b) {
  if (auto x = std::get_if<double>(&a); x && std::holds_alternative<double>(b))
    return *x + std::get<double>(b);
  if (auto p = std::get_if<Point>(&a); p && std::holds_alternative<Point>(b)) {
    Point q = std::get<Point>(b);
    return Point{p->x + q.x, p->y + q.y};
  }
  if (auto m = std::get_if<AffineTransform>(&a); m && std::holds_alternative<AffineTransform>(b))
    return m->concat(std::get<AffineTransform>(b));
  return b;
}

}  // namespace

// transform.scale reads the mean of the two scales: sx 2 and sy 4 read as 3. An unknown key gives
// no value, and an animation on it then does nothing.
std::optional<AnimationValue> valueForKeyPath(const LayerState& s, const std::string& key) {
  if (key == "position") return s.center;
  if (key == "position.x") return s.center.x;
  if (key == "position.y") return s.center.y;
  if (key == "bounds") return s.bounds;
  if (key == "opacity") return s.alpha;
  if (key == "transform") return s.transform;
  if (key == "backgroundColor") return s.backgroundColor;
  if (key == "cornerRadius") return s.cornerRadius;
  if (key == "borderWidth") return s.borderWidth;
  if (key == "borderColor") return s.borderColor;
  Decomposed d = decompose(s.transform);
  if (key == "transform.scale") return (d.sx + d.sy) / 2;
  if (key == "transform.translation") return Point{d.tx, d.ty};
  if (double* part = transformPart(d, key)) return *part;
  return std::nullopt;
}

// Opacity is clamped to 0..1, and corner radius and border width to at least 0. A transform
// sub-key is changed on the decomposed parts, which are then recomposed; transform.scale sets both
// scales. A wrong type or unknown key returns false and leaves the state as it was.
bool setValueForKeyPath(LayerState& s, const std::string& key, const AnimationValue& v) {
  auto num = std::get_if<double>(&v);
  auto pt = std::get_if<Point>(&v);
  if (key == "position" && pt) s.center = *pt;
  else if (key == "position.x" && num) s.center.x = *num;
  else if (key == "position.y" && num) s.center.y = *num;
  else if (key == "bounds" && std::holds_alternative<Rect>(v)) s.bounds = std::get<Rect>(v);
  else if (key == "opacity" && num) s.alpha = std::clamp(*num, 0.0, 1.0);
  else if (key == "transform" && std::holds_alternative<AffineTransform>(v))
    s.transform = std::get<AffineTransform>(v);
  else if (key == "backgroundColor" && std::holds_alternative<Color>(v))
    s.backgroundColor = std::get<Color>(v);
  else if (key == "cornerRadius" && num) s.cornerRadius = std::max(0.0, *num);
  else if (key == "borderWidth" && num) s.borderWidth = std::max(0.0, *num);
  else if (key == "borderColor" && std::holds_alternative<Color>(v))
    s.borderColor = std::get<Color>(v);
  else {
    Decomposed d = decompose(s.transform);
    if (key == "transform.scale" && num) {
      d.sx = d.sy = *num;
    } else if (key == "transform.translation" && pt) {
      d.tx = pt->x;
      d.ty = pt->y;
    } else if (double* part = transformPart(d, key); part && num) {
      *part = *num;
    } else {
      return false;
    }
    s.transform = compose(d);
  }
  return true;
}

AnimationValue interpolate(const AnimationValue& from, const AnimationValue& to, double t) {
  // Values of different types jump to the target. Transforms blend part by part, so rotation turns
  // through the angle instead of mixing matrix entries. A t outside 0..1 extrapolates, as the
  // toValue/byValue case below relies on.
  if (from.index() != to.index()) return to;
  if (auto a = std::get_if<double>(&from)) return lerp(*a, std::get<double>(to), t);
  if (auto a = std::get_if<Point>(&from)) {
    Point b = std::get<Point>(to);
    return Point{lerp(a->x, b.x, t), lerp(a->y, b.y, t)};
  }
  if (auto a = std::get_if<Rect>(&from)) {
    Rect b = std::get<Rect>(to);
    return Rect(lerp(a->x(), b.x(), t), lerp(a->y(), b.y(), t), lerp(a->width(), b.width(), t),
                lerp(a->height(), b.height(), t));
  }
  if (auto a = std::get_if<AffineTransform>(&from)) {
    Decomposed x = decompose(*a), y = decompose(std::get<AffineTransform>(to));
    Decomposed r{lerp(x.sx, y.sx, t), lerp(x.sy, y.sy, t), lerp(x.rotation, y.rotation, t),
                 lerp(x.tx, y.tx, t), lerp(x.ty, y.ty, t)};
    return compose(r);
  }
  Color a = std::get<Color>(from), b = std::get<Color>(to);
  return Color{lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}

// --- Path

void Path::moveTo(Point p) { current_ = p; }

void Path::addLineTo(Point p) {
  // A cubic with control points on the line moves evenly along it.
  Point c1{current_.x + (p.x - current_.x) / 3, current_.y + (p.y - current_.y) / 3};
  Point c2{current_.x + 2 * (p.x - current_.x) / 3, current_.y + 2 * (p.y - current_.y) / 3};
  segments_.push_back({current_, c1, c2, p});
  current_ = p;
}

void Path::addQuadCurveTo(Point c, Point end) {
  // The same curve as a cubic.
  Point c1{current_.x + 2.0 / 3 * (c.x - current_.x), current_.y + 2.0 / 3 * (c.y - current_.y)};
  Point c2{end.x + 2.0 / 3 * (c.x - end.x), end.y + 2.0 / 3 * (c.y - end.y)};
  segments_.push_back({current_, c1, c2, end});
  current_ = end;
}

void Path::addCurveTo(Point c1, Point c2, Point end) {
  segments_.push_back({current_, c1, c2, end});
  current_ = end;
}

// Each segment gets an equal share of t whatever its length. With 3 segments, t 0.5 is u 0.5 on
// segment 1, and the min makes t 1 land at u 1 on the last segment.
Point Path::pointAt(double t) const {
  if (segments_.empty()) return current_;
  t = std::clamp(t, 0.0, 1.0);
  double scaled = t * segments_.size();
  size_t i = std::min(segments_.size() - 1, size_t(scaled));
  double u = scaled - double(i);
  const Segment& s = segments_[i];
  double v = 1 - u;
  double a = v * v * v, b = 3 * v * v * u, c = 3 * v * u * u, d = u * u * u;
  return {a * s.p0.x + b * s.c1.x + c * s.c2.x + d * s.p1.x,
          a * s.p0.y + b * s.c1.y + c * s.c2.y + d * s.p1.y};
}

// --- Animations

double Animation::activeDuration(double parentDuration) const {
  // A duration of zero or less borrows the parent's, a repeat count below 1 still plays once, and
  // autoreverse doubles the time. Example: duration 0.5, repeatCount 3, autoreversing gives 3
  // seconds.
  double cycle = duration > 0 ? duration : parentDuration;
  if (repeatsForever() && cycle > 0) return std::numeric_limits<double>::infinity();
  return cycle * std::max(1.0, repeatCount) * (autoreverses ? 2 : 1);
}

void Animation::applyAt(LayerState& state, double localTime, double parentDuration) const {
  double cycle = duration > 0 ? duration : parentDuration;
  double active = activeDuration(parentDuration);
  // With no usable cycle, the animation shows its end state, or its start when it autoreverses.
  if (cycle <= 0) {
    applyProgress(state, timingFunction.evaluate(autoreverses ? 0 : 1), 0, 0);
    return;
  }
  double t = std::clamp(localTime, 0.0, active);
  double inCycle;
  if (autoreverses) {
    // One period is the forward run and the way back; the end is where it started.
    double period = 2 * cycle;
    // Example: cycle 1, autoreversing, t 1.3 gives inPeriod 1.3, which is on the way back, so
    // inCycle is 0.7. At the end, the full period maps to 0, the start, while a run that does not
    // reverse stops at the full cycle instead of wrapping.
    double inPeriod = t >= active ? period : std::fmod(t, period);
    inCycle = inPeriod <= cycle ? inPeriod : period - inPeriod;
  } else {
    inCycle = t >= active ? cycle : std::fmod(t, cycle);
  }
  double progress = timingFunction.evaluate(inCycle / cycle);
  // The eased progress is also passed as a time, progress times cycle, which groups use as their
  // children's clock.
  applyProgress(state, progress, progress * cycle, cycle);
}

void BasicAnimation::applyProgress(LayerState& state, double progress, double, double) const {
  auto current = valueForKeyPath(state, keyPath);
  if (!current) return;
  // Both ends start as the current value, so a missing end stays at the current value. For toValue
  // with byValue, from is found by extrapolating to t = -1: to 10 and by 3 give from 7.
  AnimationValue from = *current, to = *current;
  if (fromValue && toValue) {
    from = *fromValue;
    to = *toValue;
  } else if (fromValue && byValue) {
    from = *fromValue;
    to = add(*fromValue, *byValue);
  } else if (toValue && byValue) {
    to = *toValue;
    from = interpolate(*toValue, add(*toValue, *byValue), -1);
  } else if (fromValue) {
    from = *fromValue;
  } else if (toValue) {
    to = *toValue;
  } else if (byValue) {
    // current is the state passed in, which already includes earlier animations in the list, so a
    // by-only animation adds to those.
    to = add(*current, *byValue);
  }
  setValueForKeyPath(state, keyPath, interpolate(from, to, progress));
}

void KeyframeAnimation::applyProgress(LayerState& state, double progress, double, double) const {
  if (path && !path->isEmpty()) {
    // A non-empty path overrides values and writes points, to position when keyPath is empty.
    setValueForKeyPath(state, keyPath.empty() ? "position" : keyPath, path->pointAt(progress));
    return;
  }
  if (values.empty()) return;
  if (values.size() == 1) {
    setValueForKeyPath(state, keyPath, values.front());
    return;
  }
  size_t n = values.size();
  // Without a matching keyTimes list, the values are spread evenly: 3 values fall at 0, 0.5 and 1.
  // The loop never passes the last pair, so progress 0.75 blends values 1 and 2 at local 0.5.
  // Equal key times jump to the later value.
  auto timeOf = [&](size_t i) {
    return keyTimes.size() == n ? keyTimes[i] : double(i) / double(n - 1);
  };
  size_t i = 0;
  while (i + 2 < n && progress >= timeOf(i + 1)) ++i;
  double t0 = timeOf(i), t1 = timeOf(i + 1);
  double local = t1 > t0 ? std::clamp((progress - t0) / (t1 - t0), 0.0, 1.0) : 1.0;
  setValueForKeyPath(state, keyPath, interpolate(values[i], values[i + 1], local));
}

void AnimationGroup::applyProgress(LayerState& state, double, double cycleTime,
                                   double cycleLength) const {
  // Each child runs on the group's cycle time minus its own beginTime, and the group's cycle
  // length is its default duration. Outside its active span a child applies only if its fill mode
  // reaches that side. Later children overwrite earlier ones on the same key.
  for (auto& a : animations) {
    if (!a) continue;
    double local = cycleTime - a->beginTime;
    double active = a->activeDuration(cycleLength);
    bool before = local < 0, after = local > active;
    if (before && a->fillMode != FillMode::Backwards && a->fillMode != FillMode::Both) continue;
    if (after && a->fillMode != FillMode::Forwards && a->fillMode != FillMode::Both) continue;
    a->applyAt(state, local, cycleLength);
  }
}

// --- Views carrying animations

namespace {
// Counts attached slots not yet stopped across all views. Each stop path checks stopped first, so
// a slot is counted off once.
int gRunningAnimations = 0;  // attached and not yet stopped
uint64_t gAnonymousKey = 0;
constexpr double kDefaultDuration = 0.25;
}  // namespace

bool animationsInFlight() { return gRunningAnimations > 0; }


// One attachment of an animation to a view: its key, absolute begin and end on the clock, its
// lifecycle flags, and the ids of its pending main-loop calls so that stopping can cancel them.
struct View::AnimationSlot {
  std::string key;
  AnimationPtr animation;
  double begin = 0, end = 0;
  bool started = false, stopped = false;
  RunLoop::CallId startCall = 0, endCall = 0;
};

void View::dropAnimations() {
  for (auto& s : animations_) {
    if (s->stopped) continue;
    s->stopped = true;
    --gRunningAnimations;
    RunLoop::main().cancel(s->startCall);
    RunLoop::main().cancel(s->endCall);
    // The view is going: its delegates still hear that the animation did not finish
    // (on the next loop turn, away from the view's destruction).
    if (AnimationPtr a = s->animation; a->delegate)
      RunLoop::main().post([a] { a->delegate->animationDidStop(*a, false); });
  }
  animations_.clear();
}

// Animations apply in attachment order onto a copy of the model, and one with no duration gets
// 0.25 seconds. A slot past its end without a forward fill has no effect, so the model value
// shows.
LayerState View::presentationFrom(const LayerState& model) const {
  LayerState s = model;
  if (animations_.empty()) return s;
  double now = Clock::now();
  for (auto& slot : animations_) {
    const Animation& a = *slot->animation;
    bool before = now < slot->begin, after = now >= slot->end;
    if (before && a.fillMode != FillMode::Backwards && a.fillMode != FillMode::Both) continue;
    if (after && a.fillMode != FillMode::Forwards && a.fillMode != FillMode::Both) continue;
    a.applyAt(s, now - slot->begin, kDefaultDuration);
  }
  return s;
}

const LayerState& View::presentationState() const {
  if (animations_.empty()) return presentation_ ? *presentation_ : state_;
  // The result is kept in animated_, so the returned reference holds until the next call. When
  // presentation_ is set, it replaces state_ as the base.
  animated_ = presentationFrom(presentation_ ? *presentation_ : state_);
  return animated_;
}

void View::addAnimation(std::shared_ptr<Animation> animation, const std::string& key) {
  if (!animation) return;
  // An empty key gets a fresh name, so unnamed animations never replace one another. A named one
  // replaces any with the same key, which is first stopped as unfinished.
  std::string name = key.empty() ? "kit.anim." + std::to_string(++gAnonymousKey) : key;
  removeAnimation(name);
  auto slot = std::make_shared<AnimationSlot>();
  slot->key = name;
  slot->animation = animation;
  double now = Clock::now();
  // A beginTime above zero is an absolute clock time; zero or less means now.
  slot->begin = animation->beginTime > 0 ? animation->beginTime : now;
  slot->end = slot->begin + animation->activeDuration(kDefaultDuration);
  ++gRunningAnimations;
  animations_.push_back(slot);
  markDisplayChanged();

  std::weak_ptr<View> weak = weak_from_this();
  std::weak_ptr<AnimationSlot> weakSlot = slot;
  // Due a hair early, so that a clock driven in steps that add up to the end (in
  // floating point) sees the end as reached.
  constexpr double kSlack = 1e-9;
  slot->startCall = RunLoop::main().after(std::max(0.0, slot->begin - now - kSlack), [weakSlot] {
    auto s = weakSlot.lock();
    // Weak pointers make the call do nothing once the slot is gone. A slot stopped before its
    // start never reports one.
    if (!s || s->started || s->stopped) return;
    s->started = true;
    AnimationPtr a = s->animation;
    if (a->delegate) a->delegate->animationDidStart(*a);
  });
  // One that repeats for ever ends only when it is removed.
  if (std::isfinite(slot->end))
    slot->endCall = RunLoop::main().after(std::max(0.0, slot->end - now - kSlack), [weak, weakSlot] {
      auto view = weak.lock();
      auto s = weakSlot.lock();
      if (view && s) view->finishAnimation(s, true);
    });
}

void View::finishAnimation(const std::shared_ptr<AnimationSlot>& slot, bool finished) {
  if (slot->stopped) return;
  slot->stopped = true;
  --gRunningAnimations;
  RunLoop::main().cancel(slot->startCall);
  RunLoop::main().cancel(slot->endCall);
  // A finished animation that is not removed on completion stays in the list, stopped, so its fill
  // keeps showing until it is removed.
  if (!finished || slot->animation->removedOnCompletion) {
    auto it = std::find(animations_.begin(), animations_.end(), slot);
    if (it != animations_.end()) animations_.erase(it);
  }
  markDisplayChanged();
  // Keeps the animation (and its delegate) alive through the callback.
  AnimationPtr a = slot->animation;
  if (a->delegate) a->delegate->animationDidStop(*a, finished);
}

void View::removeAnimation(const std::string& key) {
  auto it = std::find_if(animations_.begin(), animations_.end(),
                         [&](auto& s) { return s->key == key; });
  if (it == animations_.end()) return;
  auto slot = *it;
  if (slot->stopped) {  // finished and kept for its fill: goes silently
    animations_.erase(it);
    markDisplayChanged();
    return;
  }
  finishAnimation(slot, false);
}

void View::removeAllAnimations() {
  auto keys = animationKeys();
  // The keys are copied first because each removal erases from the list being walked.
  for (auto& k : keys) removeAnimation(k);
}

std::shared_ptr<Animation> View::animationForKey(const std::string& key) const {
  for (auto& s : animations_)
    if (s->key == key) return s->animation;
  return nullptr;
}

std::vector<std::string> View::animationKeys() const {
  std::vector<std::string> keys;
  for (auto& s : animations_) keys.push_back(s->key);
  return keys;
}

bool View::isInteractionBlockedByAnimation() const {
  if (animations_.empty()) return false;
  double now = Clock::now();
  return std::any_of(animations_.begin(), animations_.end(), [&](auto& s) {
    // Only running slots that ask to block count; slots kept for their fill do not.
    return s->animation->blocksInteraction && !s->stopped && now < s->end;
  });
}

}  // namespace kit
