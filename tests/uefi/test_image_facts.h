// The kernel sizes that the stub reads from the image, set by a test.
#pragma once
#include <stdint.h>

struct test_image_facts {
  explicit test_image_facts(uint32_t decompressed = 0x400000, uint32_t zero_init = 0x3AAFC);
  ~test_image_facts();
};
