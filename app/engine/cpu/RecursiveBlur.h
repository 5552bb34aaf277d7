// The recursive exponential blur: a constant-time smoothing of packed 8-bit rows (one or
// four bytes a pixel) in 16.16 fixed point, forward and backward along rows, then columns.
#pragma once

// pixelBytes 1: one grey sample a pixel. pixelBytes 4: bytes 0..2 blurred and byte 3 set
// to 255 in every pixel written. A sigma that gives no feedback leaves the buffer alone.
void recursive_blur_8bit(unsigned char* data, int width, int height, int pixelBytes, float sigma);

// One-byte planes (the ink painter's and the HDR code's member).
inline void inplace_blur_8bit(unsigned char* data, int width, int height, float sigma) {
  recursive_blur_8bit(data, width, height, 1, sigma);
}
