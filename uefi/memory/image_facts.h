// What the stub reads about the kernel from its own image: the payload's decompressed size
// (the size word behind the XZ stream) and the kernel's zero-initialised size ("KLSZ").
#pragma once
#include <stdint.h>

uint32_t image_decompressed_size();
uint32_t image_kernel_zero_init_size();
