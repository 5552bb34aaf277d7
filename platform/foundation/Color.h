// An RGBA colour with components 0..1 (straight alpha). A colour with alpha 0 draws
// nothing, which is also what "no colour" means for backgrounds and borders.
#pragma once

namespace kit {

struct Color {
  double r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Color&) const = default;

  static constexpr Color rgba(double r, double g, double b, double a = 1) { return {r, g, b, a}; }
  // Components as bytes 0..255.
  static constexpr Color fromBytes(int r, int g, int b, int a = 255) {
    return {r / 255.0, g / 255.0, b / 255.0, a / 255.0};
  }
  static constexpr Color white(double w, double a = 1) { return {w, w, w, a}; }

  static constexpr Color clear() { return {}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color gray() { return {0.5, 0.5, 0.5, 1}; }
  static constexpr Color lightGray() { return {2 / 3.0, 2 / 3.0, 2 / 3.0, 1}; }
  static constexpr Color darkGray() { return {1 / 3.0, 1 / 3.0, 1 / 3.0, 1}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color blue() { return {0, 0, 1, 1}; }
  static constexpr Color yellow() { return {1, 1, 0, 1}; }

  constexpr Color withAlpha(double alpha) const { return {r, g, b, alpha}; }
  constexpr bool isVisible() const { return a > 0; }
};

}  // namespace kit
