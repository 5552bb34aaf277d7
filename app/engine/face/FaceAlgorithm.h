// The face entry points: eye enlarging and face slimming by mask-driven one-dimensional
// warps, whitening of the whole picture or of the face's skin only, the face-flash
// colour curve and the colour temperature. Pixels are 4 bytes (red, green, blue, alpha),
// rows packed (width x 4 bytes); rectangles are x, y, width, height in pixels, origin
// top-left, and every routine clips them to the picture.
//
// The masks and curves live in process-wide slots, loaded once by the face handle. One
// lock guards them: every entry point holds it for its whole run, so the camera's
// offline queue and the editor never free or rebuild each other's data mid-use.
#pragma once

#include <array>
#include <cstddef>

#include "app/engine/cpu/ImageRecord.h"

// Mask slots by type (any other type lands in the mouth slot).
enum FaceMaskSlot {
  kFaceShapeMask = 0,
  kSingleEyeMask = 1,
  kMouthMask = 2,
  kSlimSpeedMap = 3,
  kEyeSpeedMap = 4,
  kAltSlimSpeedMap = 5,
  kFaceMaskSlots = 6,
};

// Two tables of 256 x 3 bytes: table A (the normal flash) then table B (the strong one).
constexpr size_t kFaceFlashBytes = 2 * 256 * 3;

// Copies table A and table B from `bytes`, unless both are loaded already. Fewer than
// kFaceFlashBytes bytes are refused (logged).
void Java_com_quorvane_face_Algorithm_nativeSetFaceFlash(const unsigned char* bytes, size_t length);
// Stores a copy of width x height one-byte values in the slot of `type` and answers it
// (valid until the slot is replaced or cleared); nothing when all six slots are filled or
// the size is impossible.
const Image* Java_com_quorvane_face_Algorithm_nativeSetMask(const unsigned char* bytes, int width, int height,
                                                          int type);
// Eye enlarging with the eye speed map; both rectangles take the left eye's size.
void Java_com_quorvane_face_Algorithm_nativeEnlargeEye2(const unsigned char* src, unsigned char* dst, int width,
                                                      int height, _Rect leftEye, _Rect rightEye, double strength);
// Face slimming with the slimming map (maskFlag 0) or the alternative one.
void Java_com_quorvane_face_Algorithm_nativeSlimFace(const unsigned char* src, unsigned char* dst, int width,
                                                   int height, _Rect face, double strength, int maskFlag);
// Mode 0 nothing, 1 table A, anything else table B; strength 0..1 of the curve.
void Java_com_quorvane_face_Algorithm_nativeFaceFlash(unsigned char* pixels, int width, int height, int mode,
                                                    double strength);
void face_algorithm_global_whiten(unsigned char* pixels, int width, int height, double amount);
// Whitens the face's skin (found by its average chroma under the eyes) through the
// face-shape mask, then tints it: skinColour 0.5 neutral, below warmer, above cooler.
// The mouth rectangle is accepted and not used.
void face_algorithm_just_whiten_face(unsigned char* pixels, int width, int height, _Rect face, _Rect leftEye,
                                     _Rect rightEye, _Rect mouth, double whiten, double skinColour);
// The part of the picture that face whitening, eye enlarging and slimming may write for
// these boxes, clipped to it (the whole picture without a face; width 0 for none).
_Rect face_algorithm_reach(int width, int height, _Rect face, _Rect leftEye, _Rect rightEye);
// Drops the cached white-skin mask (the next partial whitening builds it again).
void face_destroy_mask_image();
// value < 0 cools by |value| (blue lifted by 20 |value|), otherwise warms by value.
void face_algorithm_image_temperature(unsigned char* pixels, int width, int height, double value);

// Test hooks: empties every slot and table (the process never needs it).
void face_reset_all_for_testing();

// The one-dimensional warps (exposed for their tests). `map` is one byte a value: for X
// its row r steers image row rect.y + r and its width and height give the line length
// and the row count; for Y its row c steers image column rect.x + c, lines as long as the
// rectangle. 128 keeps the step at one pixel; lower magnifies, higher shrinks.
void fnMorphingImageX(const unsigned char* src, unsigned char* dst, int width, int height, const ImageHeader& map,
                      _Rect rect, double strength);
void fnMorphingImageY(const unsigned char* src, unsigned char* dst, int width, int height, const ImageHeader& map,
                      _Rect rect, double strength);

// The whitening curve (W[v] >= v, concave) and the warm curve (256 triples).
extern const std::array<unsigned char, 256> kWhitenCurve;
extern const std::array<unsigned char, 256 * 3> warm_curve;
