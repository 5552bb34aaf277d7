// The soft-focus looks' pixel steps: the old-photo colour lookup, the film grain, and the
// masked round blur at half size.
#pragma once

#include <cstdint>

#include "app/engine/cpu/ImageRecord.h"

// Old-photo lookup of 4-byte pixels through the middle row of a 256-pixel-wide grading
// image (both records with byte 0 blue). Answers false (and leaves the picture) when
// the lookup image is too small to hold that row.
bool thoseYearLookup(Image* image, const Image* lookup);

// Grain: random value noise and a gentle saturation lift through hue-saturation-value
// bytes (byte 3 = 255). Draws one number a pixel from the painters' random sequence.
void addGrain(Image* image);

// Destination pixel (x, y) = source (2x, 2y) for scale 2; width and height divided by the
// scale. Answers a new buffer of 4-byte pixels (the caller frees it with delete[]).
uint8_t* scaleSrcImg(const uint8_t* src, int width, int height, int scale);
// Fills transparent pixels next to opaque ones, then averages the opaque pixels within
// the radius (dx^2 + dy^2 < radius^2); every output pixel is opaque. New buffer (delete[]).
uint8_t* roundBlur(const uint8_t* src, int width, int height, int radius);
