// Pixel-level helpers shared by the CPU image algorithms: skin test, nearest-neighbour
// block resampling, histograms and percentiles, hue-saturation-value bytes, levels,
// histogram stretch, auto-contrast, saturation and colour curves. Plain functions over
// caller-owned records; colour helpers touch bytes 0..2 of each pixel and leave byte 3.
#pragma once

#include "app/engine/cpu/ImageRecord.h"

// Bytes p0, p1, p2 of one pixel (red, green, blue in the face editor's images).
bool is_skin(const unsigned char* pixel);

// Resamples the whole source by nearest neighbour into the w x h block at (x0, y0) of the
// destination. With flag, a byte is copied only where it is darker (one-byte planes).
// Parts of the block outside the destination are skipped.
void sketch_to(const Image* src, ImageHeader* dst, int x0, int y0, int w, int h, int flag);

// Both need 4-byte pixels (the process stops otherwise).
void getRGBHistogram(const Image* src, int hist[256]);
void getHistogramChannels(const Image* src, int hist[3 * 256]);
int getPercentile(const int hist[256], float p);
int getMeanColor(const int hist[256]);

// 4-byte pixels (byte 0 blue) to 3-byte h (0..180), s, v pixels and back (byte 3 = 255).
void rgb2hsv(const Image* src, Image* dst);
void hsv2rgb(const Image* src, Image* dst);

// The byte map of levels: 0 below black, 255 from white up, a gamma curve between.
void levelTable(int black, int white, double gamma, unsigned char table[256]);
void imageLevelRGB(const Image* src, Image* dst, int black, int white, double gamma);
void imageHistogramStretch(const Image* src, Image* dst);
void imageAutoContrast(const Image* src, Image* dst);
void image_saturation(Image* image, float amount);
// curve: 256 triples (entry 3c + n for byte value c of channel n).
void apply_curve_to_image(ImageHeader* image, const unsigned char* curve, double amount);

// The 3 x 3 smoothing 1 2 1 / 2 4 2 / 1 2 1 (sum >> 4, at most 255) of bytes 0..2 of every
// pixel off the outer one-pixel frame, from packed src (srcBytes >= 3 a pixel) into packed
// dst (dstBytes >= 3 a pixel) of the same width and height. The frame, and every byte of
// dst past the third, are left as they are: callers fill them by their own rule.
void smooth121Interior(const unsigned char* src, int srcBytes, unsigned char* dst, int dstBytes, int width,
                       int height);
