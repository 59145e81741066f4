// reserve_kernel_region: base choice, pages given back, messages, and the region's growth
// for a kernel that needs more than 32 MiB.
#include "image_layout.h"  // the boot path's constants, beside the stub's
#include "tests/uefi/stub_firmware.h"
#include "tests/uefi/test_image_facts.h"
#include "uefi/memory/kernel_region.h"
#include <gtest/gtest.h>

namespace {

constexpr UINTN MiB = 0x100000;
constexpr UINTN RAM = 0x40000000;
static_assert(KERNEL_LOAD_OFFSET == 0x8000, "the destination lies 0x8000 past the kernel base");

// The placement works on the map alone: its ranges are map-only, their pages claimed but
// never touched.
void place_in(stub_firmware &fw, UINT64 start, UINT64 pages) {
  fw.memory().shape({sim::absolute_range(EfiConventionalMemory, start, pages, 0)});
  fw.memory().set_absolute_claims(true);
}

struct region_row {
  UINTN offset;       // the allocation's distance past a 2 MiB boundary
  UINTN kernel_base;  // relative to the boundary
  UINTN below_pages;  // 0: no FreePages below
  UINTN above_pages;
  bool info_message;
};

class RegionPlacement : public ::testing::TestWithParam<region_row> {};

struct placed {
  EFI_STATUS status;
  UINTN image_addr = 1, image_size = 1, reserve_addr = 1, reserve_size = 1;
};

placed place() {
  placed p;
  p.status = reserve_kernel_region(&p.image_addr, &p.image_size, &p.reserve_addr, &p.reserve_size,
                                   nullptr);
  return p;
}

TEST_P(RegionPlacement, FollowsTheTable) {
  const region_row &row = GetParam();
  test_image_facts facts;  // a kernel that fits 32 MiB
  stub_firmware fw;
  UINTN base = RAM + 64 * MiB + row.offset;
  place_in(fw, base, 0x3000);
  placed p = place();
  ASSERT_EQ(p.status, EFI_SUCCESS);
  ASSERT_EQ(fw.memory().page_allocations().size(), 1u);
  EXPECT_EQ(fw.memory().page_allocations()[0].pages, 8704u);
  EXPECT_EQ(fw.memory().page_allocations()[0].address, base);
  UINTN kernel_base = RAM + 64 * MiB + row.kernel_base;
  EXPECT_EQ(p.reserve_addr, kernel_base + 0x3000);
  EXPECT_EQ(p.image_addr, kernel_base + 0x8000);
  EXPECT_EQ(p.image_addr - p.reserve_addr, 0x5000u);
  EXPECT_EQ(p.reserve_size, 0x2000000u);
  EXPECT_EQ(p.image_size, 0u);

  std::vector<sim::PageCall> expected;
  if (row.below_pages)
    expected.push_back({AllocateAnyPages, row.below_pages, base});
  expected.push_back({AllocateAnyPages, row.above_pages, p.reserve_addr + 0x2000000});
  ASSERT_EQ(fw.memory().page_frees().size(), expected.size());
  for (size_t i = 0; i < expected.size(); i++) {
    EXPECT_EQ(fw.memory().page_frees()[i].address, expected[i].address);
    EXPECT_EQ(fw.memory().page_frees()[i].pages, expected[i].pages);
  }
  EXPECT_EQ(row.below_pages + row.above_pages, 512u);
  bool info = fw.console_text().find("Free memory starts at") != std::string::npos;
  EXPECT_EQ(info, row.info_message);
}

INSTANTIATE_TEST_SUITE_P(Rows, RegionPlacement,
                         ::testing::Values(region_row{0, 0, 3, 509, false},
                                           region_row{0x1000, 0, 2, 510, false},
                                           region_row{0x3000, 0, 0, 512, false},
                                           region_row{0x4000, 2 * MiB, 511, 1, true},
                                           region_row{2 * MiB - 0x1000, 2 * MiB, 4, 508, true}));

TEST(RegionPlacement, MessagesNameBothAddresses) {
  test_image_facts facts;
  stub_firmware fw;
  place_in(fw, RAM + 0x4000, 0x3000);
  ASSERT_EQ(place().status, EFI_SUCCESS);
  EXPECT_NE(fw.console_text().find(
                "EFI stub: Free memory starts at 0x40004000, setting kernel_base to 0x40200000\n"),
            std::string::npos)
      << fw.console_text();
}

TEST(RegionPlacement, AllocationAtAddressZero) {
  test_image_facts facts;
  stub_firmware fw;
  place_in(fw, 0, 0x3000);
  placed p = place();
  ASSERT_EQ(p.status, EFI_SUCCESS);
  EXPECT_EQ(p.reserve_addr, 0x3000u);
  EXPECT_EQ(p.image_addr, 0x8000u);
}

TEST(RegionPlacement, NoRoomReportsAndWritesNothing) {
  test_image_facts facts;
  stub_firmware fw;
  place_in(fw, RAM, 8703);
  placed p = place();
  EXPECT_EQ(p.status, EFI_NOT_FOUND);
  EXPECT_EQ(p.image_addr, 1u);
  EXPECT_EQ(p.reserve_size, 1u);
  EXPECT_TRUE(fw.memory().page_allocations().empty());
  EXPECT_NE(fw.console_text().find("ERROR: Unable to allocate memory for uncompressed kernel.\n"),
            std::string::npos);
}

// The region holds the decompressed kernel and its zero-initialised data behind the
// destination; it grows past 32 MiB when they need more.
struct size_row {
  UINT32 decompressed, zero_init;
  UINTN region;
};

TEST(RegionSize, GrowsWithTheKernel) {
  const size_row rows[] = {
      {0x1000, 0, 0x2000000},
      {0x2000000 - 0x5000, 0, 0x2000000},  // exactly fills 32 MiB
      {0x2000000 - 0x5000, 1, 0x2001000},  // one byte more: one page more
      {34495228, 240380, 0x2126000},       // the payload the image carries
      {0x2000000 - 0x5000 - 0x3AAFC, 0x3AAFC, 0x2000000},
  };
  for (const size_row &row : rows) {
    test_image_facts facts(row.decompressed, row.zero_init);
    stub_firmware fw;
    UINTN base = RAM + 0x1000;
    place_in(fw, base, 0x10000);
    placed p = place();
    ASSERT_EQ(p.status, EFI_SUCCESS);
    EXPECT_EQ(p.reserve_size, row.region) << row.decompressed << "+" << row.zero_init;
    EXPECT_GE(p.reserve_addr + p.reserve_size, p.image_addr + row.decompressed + row.zero_init);
    EXPECT_EQ(fw.memory().page_allocations().at(0).pages, (row.region + 2 * MiB) / 4096);
    // The pages given back above the region start right at its end.
    EXPECT_EQ(fw.memory().page_frees().back().address, p.reserve_addr + p.reserve_size);
    EXPECT_EQ(fw.memory().page_frees().back().pages, (base + 2 * MiB - p.reserve_addr) / 4096);
  }
}

// A kernel whose region and alignment room cannot be expressed in 32 bits is refused
// before anything is allocated, rather than given a region cut to the low 32 bits.
TEST(RegionSize, TooLargeFor32BitAddressesIsRefused) {
  test_image_facts facts(0xFFFFFFFF, 0xFFFFFFFF);
  stub_firmware fw;
  place_in(fw, 0, 0x100000);
  placed p = place();
  EXPECT_EQ(p.status, EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(p.image_addr, 1u);
  EXPECT_TRUE(fw.memory().page_allocations().empty());
  EXPECT_TRUE(fw.memory().pool_sizes().empty());
  EXPECT_NE(fw.console_text().find("ERROR: Unable to allocate memory for uncompressed kernel.\n"),
            std::string::npos);
}

// Damaged size words: the region always holds the word's bytes from the destination (the
// decoder's output limit), and a word past what 32 bits can reserve is refused.
TEST(RegionSize, DamagedSizeWords) {
  for (UINT32 word : {0u, 1u, 0x100u, 0xFFFFFFFFu - 0x4000u, 0xFFFFFFFFu}) {
    test_image_facts facts(word, 0x4000);
    stub_firmware fw;
    place_in(fw, RAM + 0x1000, 0x10000);
    placed p = place();
    if (word > 0x100) {
      EXPECT_EQ(p.status, EFI_OUT_OF_RESOURCES) << word;
      EXPECT_TRUE(fw.memory().page_allocations().empty()) << word;
      continue;
    }
    ASSERT_EQ(p.status, EFI_SUCCESS) << word;
    EXPECT_EQ(p.reserve_size, 0x2000000u) << word;
    EXPECT_GE(UINT64(p.reserve_addr) + p.reserve_size, UINT64(p.image_addr) + word);
  }
}

}  // namespace
