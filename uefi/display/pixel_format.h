// Pixel-format arithmetic of graphics-output modes.
#pragma once
#include <stdint.h>

// A mode is usable when its PixelFormat, read as signed, is at most PixelBitMask (2).
bool pixel_format_usable(uint32_t pixel_format);

// 32 for every format but PixelBitMask; for PixelBitMask the span of bit positions from
// the lowest to the highest set bit of all four masks (0 when all are 0).
uint32_t pixel_depth(uint32_t pixel_format, uint32_t red, uint32_t green, uint32_t blue,
                     uint32_t reserved);

// Shift = lowest set bit, width = span up to the highest set bit; 0 and 0 for no bits.
void mask_position_and_width(uint32_t mask, uint8_t *shift, uint8_t *width);
