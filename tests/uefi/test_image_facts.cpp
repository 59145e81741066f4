#include "tests/uefi/test_image_facts.h"
#include "image_info.h"

namespace {
uint32_t decompressed_size = 0x400000, zero_init_size = 0x3AAFC;
}

test_image_facts::test_image_facts(uint32_t decompressed, uint32_t zero_init) {
  decompressed_size = decompressed;
  zero_init_size = zero_init;
}

test_image_facts::~test_image_facts() {
  decompressed_size = 0x400000;
  zero_init_size = 0x3AAFC;
}

uint32_t image_decompressed_size() { return decompressed_size; }
uint32_t image_kernel_zero_init_size() { return zero_init_size; }
