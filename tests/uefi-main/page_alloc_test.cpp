// alloc_pages_below, free_page_range, alloc_lowest_fit and move_image_to_fit.
#include "tests/uefi-main/scripted_services.h"
#include "uefi/memory/memory_map.h"
#include <gtest/gtest.h>
#include <cstring>

namespace {

// 64 bits wide, so that 4 * GiB and 8 * GiB don't wrap where UINTN has 32 bits.
constexpr UINT64 GiB = 0x40000000ull, MiB = 0x100000ull;

struct pages_row {
  UINTN size, max;
  UINTN pages;
  EFI_PHYSICAL_ADDRESS highest;
};

// Sizes round up to whole pages: 4097 bytes need 2. The limit is the last byte of the last whole
// page up to max: 0x20000000 holds only the first byte of its page, so the limit drops to
// 0x1FFFFFFF, while 0x20000FFF completes a page and stays.
TEST(AllocPagesBelow, PageCountAndLimit) {
  const pages_row rows[] = {
      {1, 0xFFFFFFFF, 1, 0xFFFFFFFF},
      {4096, 0xFFFFFFFF, 1, 0xFFFFFFFF},
      {4097, 0xFFFFFFFF, 2, 0xFFFFFFFF},
      {0x200000, 0x20000000, 512, 0x1FFFFFFF},
      {8192, 0x20000FFF, 2, 0x20000FFF},
  };
  for (const pages_row &row : rows) {
    scripted_services fw;
    fw.allocate_pages = [](EFI_ALLOCATE_TYPE, UINTN, EFI_PHYSICAL_ADDRESS *a) {
      *a = 0x5000;
      return EFI_SUCCESS;
    };
    UINTN addr = 0;
    EXPECT_EQ(alloc_pages_below(row.size, &addr, row.max), EFI_SUCCESS);
    ASSERT_EQ(fw.page_allocs.size(), 1u);
    EXPECT_EQ(fw.page_allocs[0].type, static_cast<EFI_ALLOCATE_TYPE>(AllocateMaxAddress));
    EXPECT_EQ(fw.page_allocs[0].pages, row.pages) << row.size;
    // The recorded address is the one passed in, not the 0x5000 that the script writes back.
    EXPECT_EQ(fw.page_allocs[0].addr, row.highest) << row.max;
    EXPECT_EQ(addr, 0x5000u);
  }
}

TEST(AllocPagesBelow, FailureLeavesTheAddress) {
  scripted_services fw;
  fw.allocate_pages = [](EFI_ALLOCATE_TYPE, UINTN, EFI_PHYSICAL_ADDRESS *) { return EFI_NOT_FOUND; };
  // An arbitrary value that must survive the failed call.
  UINTN addr = 77;
  EXPECT_EQ(alloc_pages_below(100, &addr, 0xFFFFFFFF), EFI_NOT_FOUND);
  EXPECT_EQ(addr, 77u);
}

// 0xFFFFF001 rounded up to pages is 4 GiB, which 32 bits can't hold. The script would grant any
// request, so the error can only come from the function's own check.
TEST(AllocPagesBelow, SizeBeyondTheLastPageIsRefusedWithoutAsking) {
  const UINTN sizes[] = {0xFFFFF001u, 0xFFFFFFFFu};
  for (UINTN size : sizes) {
    scripted_services fw;
    fw.allocate_pages = [](EFI_ALLOCATE_TYPE, UINTN, EFI_PHYSICAL_ADDRESS *a) {
      *a = 0x5000;
      return EFI_SUCCESS;
    };
    UINTN addr = 77;
    EXPECT_EQ(alloc_pages_below(size, &addr, 0xFFFFFFFF), EFI_OUT_OF_RESOURCES) << size;
    EXPECT_TRUE(fw.page_allocs.empty()) << size;
    EXPECT_EQ(addr, 77u);
  }
}

// Size 0 must not reach the firmware. The others round up as in allocation, so 4097 bytes free 2
// pages and 0x2000000 bytes free 8192.
TEST(FreePageRange, CoversTheRangeAndSizeZeroCallsNothing) {
  scripted_services fw;
  free_page_range(0, 0x40000000);
  EXPECT_TRUE(fw.page_frees.empty());
  free_page_range(1, 0x40000000);
  free_page_range(4097, 0x40001000);
  free_page_range(0x2000000, 0x40203000);
  ASSERT_EQ(fw.page_frees.size(), 3u);
  EXPECT_EQ(fw.page_frees[0].pages, 1u);
  EXPECT_EQ(fw.page_frees[1].pages, 2u);
  EXPECT_EQ(fw.page_frees[1].addr, 0x40001000u);
  EXPECT_EQ(fw.page_frees[2].pages, 8192u);
}

struct fit_row {
  const char *what;
  std::vector<EFI_MEMORY_DESCRIPTOR> map;
  UINTN size, align, min;
  EFI_STATUS status;
  UINT64 addr;  // expected result when status is success
};

class LowestFit : public ::testing::TestWithParam<fit_row> {};

// The firmware map is only a list of candidates; the chosen place must still be claimed at its
// exact address. The map buffer has to be freed on success and on failure alike, and a failure
// must leave addr untouched.
TEST_P(LowestFit, ChoosesTheFirstFittingPlace) {
  const fit_row &row = GetParam();
  scripted_services fw;
  fw.map = row.map;
  UINTN addr = 0xdead;
  EXPECT_EQ(alloc_lowest_fit(row.size, row.align, &addr, row.min), row.status) << row.what;
  EXPECT_TRUE(fw.live_pool.empty()) << "map buffer freed";
  if (row.status == EFI_SUCCESS) {
    EXPECT_EQ(addr, row.addr) << row.what;
    ASSERT_EQ(fw.page_allocs.size(), 1u);
    EXPECT_EQ(fw.page_allocs[0].type, static_cast<EFI_ALLOCATE_TYPE>(AllocateAddress));
    EXPECT_EQ(fw.page_allocs[0].addr, row.addr);
    EXPECT_EQ(fw.page_allocs[0].pages, (row.size + 4095) / 4096);
  } else {
    EXPECT_EQ(addr, 0xdeadu);
    EXPECT_TRUE(fw.page_allocs.empty());
  }
}

EFI_MEMORY_DESCRIPTOR typed(UINT32 type, UINT64 start, UINT64 pages) {
  EFI_MEMORY_DESCRIPTOR d = conventional(start, pages);
  d.Type = type;
  return d;
}

// The first row needs 34 MiB, which 4096 pages (16 MiB) can't hold but 12288 (48 MiB) can. A
// minimum of 2 GiB + 1 rounds up to the next 2 MiB boundary. The range at 0x40001000 ends at
// 0x40101000, before the next such boundary at 0x40200000, so nothing fits. Address 0 is a valid
// result, not a sign of failure. A block may end exactly at 4 GiB but not cross it, even when its
// range continues above.
INSTANTIATE_TEST_SUITE_P(
    Rows, LowestFit,
    ::testing::Values(
        fit_row{"too few pages first", {conventional(2 * GiB, 4096), conventional(2 * GiB + 16 * MiB, 12288)},
                34 * MiB, 4096, 0, EFI_SUCCESS, 2 * GiB + 16 * MiB},
        fit_row{"alignment 0 means 4096", {conventional(0x40001000, 16)}, 4096, 0, 0, EFI_SUCCESS, 0x40001000},
        fit_row{"alignment 512 means 4096", {conventional(0x40001000, 16)}, 4096, 512, 0, EFI_SUCCESS, 0x40001000},
        fit_row{"min inside a range", {conventional(2 * GiB, 65536)}, MiB, 2 * MiB, 2 * GiB + 1, EFI_SUCCESS,
                2 * GiB + 2 * MiB},
        fit_row{"hot-pluggable skipped", {conventional(GiB, 65536, EFI_MEMORY_HOT_PLUGGABLE), conventional(3 * GiB, 1024)},
                MiB, 4096, 0, EFI_SUCCESS, 3 * GiB},
        fit_row{"other types skipped", {typed(EfiBootServicesData, GiB, 65536), typed(EfiLoaderData, GiB, 65536),
                                        conventional(GiB + 256 * MiB, 256)},
                MiB, 4096, 0, EFI_SUCCESS, GiB + 256 * MiB},
        fit_row{"map order, not address order", {conventional(3 * GiB, 1024), conventional(GiB, 1024)}, MiB, 4096, 0,
                EFI_SUCCESS, 3 * GiB},
        fit_row{"aligned block runs past the range", {conventional(0x40001000, 256)}, MiB, 2 * MiB, 0, EFI_NOT_FOUND, 0},
        fit_row{"range at address 0", {conventional(0, 1024)}, MiB, 2 * MiB, 0, EFI_SUCCESS, 0},
        fit_row{"block ending exactly at 4 GiB", {conventional(4 * GiB - MiB, 256)}, MiB, 4096, 0, EFI_SUCCESS,
                4 * GiB - MiB},
        fit_row{"block crossing 4 GiB skipped", {conventional(4 * GiB - MiB, 1024), conventional(GiB, 512)}, 2 * MiB, 4096,
                0, EFI_SUCCESS, GiB},
        fit_row{"memory above 4 GiB skipped", {conventional(8 * GiB, 65536)}, MiB, 4096, 0, EFI_NOT_FOUND, 0},
        fit_row{"empty map", {}, MiB, 4096, 0, EFI_NOT_FOUND, 0}));

// A range that is free in the map can still be refused by the firmware, so the search must go on.
// Here the third candidate is granted.
TEST(LowestFitRefused, GoesOnToTheNextAndEndsInNotFound) {
  scripted_services fw;
  fw.map = {conventional(GiB, 1024), conventional(2 * GiB, 1024), conventional(3 * GiB, 1024)};
  fw.allocate_pages = [](EFI_ALLOCATE_TYPE, UINTN, EFI_PHYSICAL_ADDRESS *a) {
    return *a == 3 * GiB ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
  };
  UINTN addr = 0;
  EXPECT_EQ(alloc_lowest_fit(MiB, 4096, &addr, 0), EFI_SUCCESS);
  EXPECT_EQ(addr, 3 * GiB);
  EXPECT_EQ(fw.page_allocs.size(), 3u);

  // Cleared so that the count below covers the second search alone: three candidates, three
  // refusals.
  fw.page_allocs.clear();
  fw.allocate_pages = [](EFI_ALLOCATE_TYPE, UINTN, EFI_PHYSICAL_ADDRESS *) { return EFI_OUT_OF_RESOURCES; };
  EXPECT_EQ(alloc_lowest_fit(MiB, 4096, &addr, 0), EFI_NOT_FOUND);
  EXPECT_EQ(fw.page_allocs.size(), 3u);
  EXPECT_TRUE(fw.live_pool.empty());
}

// The error from reading the map is passed on, so a caller can tell it from a search that found no
// place.
TEST(LowestFitRefused, UnreadableMapGivesItsStatus) {
  scripted_services fw;
  fw.allocate_pool = [](UINTN, void **) { return EFI_OUT_OF_RESOURCES; };
  UINTN addr = 0;
  EXPECT_EQ(alloc_lowest_fit(MiB, 4096, &addr, 0), EFI_OUT_OF_RESOURCES);
}

TEST(MoveImageToFit, RejectsBadArguments) {
  scripted_services fw;
  UINTN addr = 0x1000;
  EXPECT_EQ(move_image_to_fit(nullptr, 1, 1, 0, 4096, 0), EFI_INVALID_PARAMETER);
  EXPECT_EQ(move_image_to_fit(&addr, 0, 1, 0, 4096, 0), EFI_INVALID_PARAMETER);
  EXPECT_EQ(move_image_to_fit(&addr, 1, 0, 0, 4096, 0), EFI_INVALID_PARAMETER);
  // An image of 2 bytes can't go into an allocation of 1.
  EXPECT_EQ(move_image_to_fit(&addr, 2, 1, 0, 4096, 0), EFI_INVALID_PARAMETER);
  EXPECT_TRUE(fw.page_allocs.empty());
  // Bad arguments are reported by status alone; the console message belongs to failed allocation.
  EXPECT_EQ(fw.console_utf8(), "");
}

// The image is really copied, so source and targets must be real memory, page-aligned like the
// addresses the firmware would give.
TEST(MoveImageToFit, CopiesToThePreferredAddressOrTheLowestFit) {
  alignas(4096) static UINT8 old_image[8192], preferred[8192];
  // The search skips blocks that reach past 4 GiB, so the fallback has to lie below that.
  UINT8 *fallback = static_cast<UINT8 *>(low_memory(8192));
  ASSERT_NE(fallback, nullptr);
  std::memset(old_image, 0x3c, sizeof(old_image));
  std::memset(fallback, 0, 8192);
  UINTN pref = reinterpret_cast<UINTN>(preferred);
  {
    scripted_services fw;
    UINTN addr = reinterpret_cast<UINTN>(old_image);
    EXPECT_EQ(move_image_to_fit(&addr, 5000, 8192, pref, 4096, 0), EFI_SUCCESS);
    EXPECT_EQ(addr, pref);
    EXPECT_EQ(fw.page_allocs.at(0).pages, 2u);
    // Index 4999 is the last byte of the 5000-byte image, so this catches a copy that stops short.
    EXPECT_EQ(preferred[4999], 0x3c);
  }
  {
    scripted_services fw;
    fw.map = {conventional(reinterpret_cast<UINTN>(fallback), 2)};
    // Refuses only the preferred address, which forces the search through the map; its single
    // two-page range is just large enough for the 8192 bytes.
    fw.allocate_pages = [pref](EFI_ALLOCATE_TYPE, UINTN, EFI_PHYSICAL_ADDRESS *a) {
      return *a == pref ? EFI_NOT_FOUND : EFI_SUCCESS;
    };
    UINTN addr = reinterpret_cast<UINTN>(old_image);
    EXPECT_EQ(move_image_to_fit(&addr, 8192, 8192, pref, 4096, 0), EFI_SUCCESS);
    EXPECT_EQ(addr, reinterpret_cast<UINTN>(fallback));
    EXPECT_EQ(fallback[8191], 0x3c);
  }
}

// Every allocation is refused, so nothing may be copied and addr must keep its value. 0x1000 isn't
// a buffer of this test, so reading an image from there would be invalid.
TEST(MoveImageToFit, ReportsWhenNeitherPlaceWorks) {
  scripted_services fw;
  fw.allocate_pages = [](EFI_ALLOCATE_TYPE, UINTN, EFI_PHYSICAL_ADDRESS *) { return EFI_NOT_FOUND; };
  UINTN addr = 0x1000;
  EXPECT_EQ(move_image_to_fit(&addr, 16, 16, 0x2000, 4096, 0), EFI_NOT_FOUND);
  EXPECT_EQ(addr, 0x1000u);
  EXPECT_NE(fw.console_utf8().find("ERROR: Failed to allocate usable memory for kernel.\n"), std::string::npos);
}

}  // namespace
