// Colour <-> hue-saturation-value bytes in OpenCV's 8-bit convention (hue 0..180), on
// packed buffers: 4-byte colour pixels with byte 0 read as blue, 3-byte h, s, v pixels.
// Source and destination are separate buffers.
#pragma once

void rgb2hsv(const unsigned char* src, unsigned char* dst, int width, int height);
// Output byte 3 is 255.
void hsv2rgb(const unsigned char* src, unsigned char* dst, int width, int height);

namespace colorconv {
// One row of n pixels each way; the packed and record forms share these.
void rgb2hsvRow(const unsigned char* src, unsigned char* dst, int n);
void hsv2rgbRow(const unsigned char* src, unsigned char* dst, int n);
}  // namespace colorconv
