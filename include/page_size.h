// The firmware's 4 KiB page, the unit of its page services and the image's section
// alignment, and rounding to whole pages. The size is a plain number so that assembly and
// the linker script share it.
#ifndef VOREL_PAGE_SIZE_H
#define VOREL_PAGE_SIZE_H

#define EFI_PAGE_SIZE 0x1000

#ifdef __cplusplus
#include <stdint.h>

// The largest 32-bit size that rounds up to whole pages without wrapping (0xFFFFF000).
constexpr uint32_t PAGE_ROUND_MAX = 0xFFFFFFFFu - (EFI_PAGE_SIZE - 1);

// Bytes rounded up to whole pages, in the width of T: a 32-bit size above PAGE_ROUND_MAX
// wraps to 0, so a place that can meet one refuses it first or rounds a 64-bit value.
template <typename T>
constexpr T page_round_up(T bytes) {
  static_assert(T(-1) > T(0), "page rounding is unsigned");
  return (bytes + (EFI_PAGE_SIZE - 1)) & ~T(EFI_PAGE_SIZE - 1);
}

template <typename T>
constexpr T page_round_down(T bytes) {
  static_assert(T(-1) > T(0), "page rounding is unsigned");
  return bytes & ~T(EFI_PAGE_SIZE - 1);
}

// Pages that cover the bytes (0 for 0), with page_round_up's wrap.
template <typename T>
constexpr T page_count(T bytes) {
  return page_round_up(bytes) / EFI_PAGE_SIZE;
}
#endif

#endif
