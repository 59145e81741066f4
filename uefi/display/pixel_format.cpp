// Usable pixel formats, mode depths and the shift and width of a colour mask.
#include "uefi/display/pixel_format.h"

enum : uint32_t { PIXEL_BIT_MASK = 2 };

bool pixel_format_usable(uint32_t pixel_format) {
  return static_cast<int32_t>(pixel_format) <= static_cast<int32_t>(PIXEL_BIT_MASK);
}

void mask_position_and_width(uint32_t mask, uint8_t *shift, uint8_t *width) {
  if (mask == 0) {
    *shift = 0;
    *width = 0;
    return;
  }
  uint8_t low = 0;
  while (!(mask & (1u << low)))
    low++;
  uint8_t high = 31;
  while (!(mask & (1u << high)))
    high--;
  *shift = low;
  *width = static_cast<uint8_t>(high - low + 1);
}

uint32_t pixel_depth(uint32_t pixel_format, uint32_t red, uint32_t green, uint32_t blue,
                     uint32_t reserved) {
  if (pixel_format != PIXEL_BIT_MASK)
    return 32;
  uint8_t shift, width;
  mask_position_and_width(red | green | blue | reserved, &shift, &width);
  return width;
}
