// Clearing secrets: stores the compiler may not drop, even right before the memory is freed.
#pragma once
#include <stddef.h>

inline void wipe_bytes(void *p, size_t n) {
  volatile unsigned char *b = static_cast<volatile unsigned char *>(p);
  while (n--)
    *b++ = 0;
}
