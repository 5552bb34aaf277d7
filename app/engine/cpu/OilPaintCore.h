// The intensity-mode oil paint: every pixel takes the average colour of the most frequent
// intensity level in a window around it; optional 3 x 3 pre-smoothing; and the tiled
// texture overlay that darkens the picture where the canvas or paper is not white.
#pragma once

#include "app/engine/cpu/ImageRecord.h"

// 3 x 3 (1 2 1 / 2 4 2 / 1 2 1) / 16 on bytes 0..2 of the interior pixels. The border is
// taken from the source (the destination must have the source's size and channels).
// Needs at least 3 bytes per pixel (the process stops otherwise).
void image_filter_gauss(const ImageHeader* src, ImageHeader* dst);

// 4-byte packed pixels; radius r, L intensity levels (1..256). Byte 3 of the output 255.
void oil_paint_new(const unsigned char* pixels, unsigned char* dst, int r, int levels, int width,
                   int height);

// With flag: the mode filter on the source; without: on a smoothed copy. dst must hold
// width x height 4-byte pixels.
void image_oil_paint(const ImageHeader* src, ImageHeader* dst, int radius, int levels, int flag);

// Tiled overlay: bytes 0..2 become clamp(v + b (t - 255)) with t the texture's byte at the
// same position; both buffers hold 4-byte packed pixels.
void oil_texture_overlay(unsigned char* pixels, int width, int height, const unsigned char* texture,
                         int textureWidth, int textureHeight, float strength);
