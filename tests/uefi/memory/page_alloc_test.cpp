// alloc_pages_below, free_page_range, alloc_lowest_fit and move_image_to_fit.
#include "tests/uefi/stub_firmware.h"
#include "uefi/memory/memory_map.h"
#include <gtest/gtest.h>
#include <cstring>

namespace {

// The 64-bit type is needed by the rows at and above 4 GiB: 8 * GiB is 0x200000000, which would
// wrap to 0 in 32 bits.
constexpr UINT64 GiB = 0x40000000ull, MiB = 0x100000ull;

// A map-only range for placement tests: its pages can be claimed but hold no memory.
sim::MemoryRange conventional(UINT64 start, UINT64 pages, UINT64 attribute = 0) {
  return sim::absolute_range(EfiConventionalMemory, start, pages, attribute);
}

sim::MemoryRange typed(UINT32 type, UINT64 start, UINT64 pages) {
  return sim::absolute_range(type, start, pages, 0);
}

// Firmware whose map is the given placement ranges.
void place_in(stub_firmware &fw, const std::vector<sim::MemoryRange> &ranges) {
  fw.memory().shape(ranges);
  fw.memory().set_absolute_claims(true);
}

// The first two fields are the arguments; pages and highest are what the firmware must be asked
// for, with highest as the last byte allowed.
struct pages_row {
  UINTN size;
  UINT64 max;
  UINTN pages;
  UINT64 highest;
  bool in_arena;  // max and highest are offsets into the arena
};

// The size is rounded up to pages, so 4097 bytes take 2. The limit is inclusive and is cut back to
// the last byte of a whole page: 0x2000000 leaves only one byte of its page and becomes 0x1FFFFFF,
// while 0x2000FFF already ends a page and stays.
TEST(AllocPagesBelow, PageCountAndLimit) {
  const pages_row rows[] = {
      {1, 0xFFFFFFFF, 1, 0xFFFFFFFF, false},    {4096, 0xFFFFFFFF, 1, 0xFFFFFFFF, false},
      {4097, 0xFFFFFFFF, 2, 0xFFFFFFFF, false}, {0x200000, 0x2000000, 512, 0x1FFFFFF, true},
      {8192, 0x2000FFF, 2, 0x2000FFF, true},
  };
  for (const pages_row &row : rows) {
    stub_firmware fw;
    UINT64 base = row.in_arena ? fw.memory().base() : 0;
    UINTN addr = 0;
    EXPECT_EQ(alloc_pages_below(row.size, &addr, static_cast<UINTN>(base + row.max)), EFI_SUCCESS);
    const std::vector<sim::PageCall> &calls = fw.memory().page_allocations();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].type, static_cast<EFI_ALLOCATE_TYPE>(AllocateMaxAddress));
    EXPECT_EQ(calls[0].pages, row.pages) << row.size;
    EXPECT_EQ(calls[0].address, base + row.highest) << row.max;
    ASSERT_EQ(fw.memory().allocated_pages().size(), 1u);
    EXPECT_EQ(addr, fw.memory().allocated_pages()[0].address);
    // The last byte of the block is compared, not its start, because the limit applies to the
    // whole block.
    EXPECT_LE(addr + row.pages * 4096 - 1, base + row.highest);
  }
}

TEST(AllocPagesBelow, FailureLeavesTheAddress) {
  stub_firmware fw;
  fw.fail_call("AllocatePages", 1, EFI_NOT_FOUND);
  // 77 is a marker that is not page-aligned, so no allocation could have produced it.
  UINTN addr = 77;
  EXPECT_EQ(alloc_pages_below(100, &addr, 0xFFFFFFFF), EFI_NOT_FOUND);
  EXPECT_EQ(addr, 77u);
}

// 0xFFFFF000 is the largest whole number of pages below 4 GiB. One byte more rounds up to
// 0x100000000, which 32 bits cannot hold, so the size must be refused before it turns into a small
// page count.
TEST(AllocPagesBelow, SizeBeyondTheLastPageIsRefusedWithoutAsking) {
  const UINTN sizes[] = {0xFFFFF001u, 0xFFFFFFFFu};
  for (UINTN size : sizes) {
    stub_firmware fw;
    UINTN addr = 77;
    EXPECT_EQ(alloc_pages_below(size, &addr, 0xFFFFFFFF), EFI_OUT_OF_RESOURCES) << size;
    EXPECT_TRUE(fw.memory().page_allocations().empty()) << size;
    EXPECT_EQ(addr, 77u);
  }
}

TEST(FreePageRange, CoversTheRangeAndSizeZeroCallsNothing) {
  stub_firmware fw;
  UINT64 base = fw.memory().base();
  // The pages are claimed first so that the frees below hit held memory and the firmware records
  // no error. 0x2203 pages reach just to the end of the last range: 0x203 pages in front of it
  // plus its own 0x2000.
  EFI_PHYSICAL_ADDRESS held = base;
  ASSERT_EQ(fw.boot_services()->AllocatePages(AllocateAddress, EfiLoaderData, 0x2203, &held),
            EFI_SUCCESS);
  free_page_range(0, static_cast<UINTN>(base));
  EXPECT_TRUE(fw.memory().page_frees().empty());
  free_page_range(1, static_cast<UINTN>(base));
  free_page_range(4097, static_cast<UINTN>(base + 0x1000));
  free_page_range(0x2000000, static_cast<UINTN>(base + 0x203000));
  const std::vector<sim::PageCall> &frees = fw.memory().page_frees();
  ASSERT_EQ(frees.size(), 3u);
  EXPECT_EQ(frees[0].pages, 1u);
  EXPECT_EQ(frees[1].pages, 2u);
  EXPECT_EQ(frees[1].address, base + 0x1000);
  EXPECT_EQ(frees[2].pages, 8192u);
  EXPECT_TRUE(fw.errors().empty());
}

// One call of alloc_lowest_fit on a given map. The address is compared only on success; the zeros
// in the EFI_NOT_FOUND rows are fillers.
struct fit_row {
  const char *what;
  std::vector<sim::MemoryRange> map;
  UINTN size, align, min;
  EFI_STATUS status;
  UINT64 addr;  // expected result when status is success
};

class LowestFit : public ::testing::TestWithParam<fit_row> {};

// Two steps are checked: the place is picked from the memory map, then claimed with a single
// AllocateAddress request. When no range fits, the firmware must not be asked for pages at all.
TEST_P(LowestFit, ChoosesTheFirstFittingPlace) {
  const fit_row &row = GetParam();
  stub_firmware fw;
  place_in(fw, row.map);
  // This marker must survive a failed search, since the output is written only on success.
  UINTN addr = 0xdead;
  EXPECT_EQ(alloc_lowest_fit(row.size, row.align, &addr, row.min), row.status) << row.what;
  EXPECT_EQ(fw.memory().pool_count(), 0u) << "map buffer freed";
  const std::vector<sim::PageCall> &calls = fw.memory().page_allocations();
  if (row.status == EFI_SUCCESS) {
    EXPECT_EQ(addr, row.addr) << row.what;
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].type, static_cast<EFI_ALLOCATE_TYPE>(AllocateAddress));
    EXPECT_EQ(calls[0].address, row.addr);
    EXPECT_EQ(calls[0].pages, (row.size + 4095) / 4096);
  } else {
    EXPECT_EQ(addr, 0xdeadu);
    EXPECT_TRUE(calls.empty());
  }
}

// Each start is raised to min and then rounded up to the alignment: 2 GiB + 1 becomes 2 GiB + 2
// MiB. The rounded block must still end inside its range: 0x40001000 with 256 pages ends at
// 0x40101000, short of the next 2 MiB boundary at 0x40200000. The 34 MiB request needs 8704 pages,
// so it passes over the range of 4096. An end at exactly 4 GiB is accepted, anything beyond is
// not.
INSTANTIATE_TEST_SUITE_P(
    Rows, LowestFit,
    ::testing::Values(
        fit_row{"too few pages first",
                {conventional(2 * GiB, 4096), conventional(2 * GiB + 16 * MiB, 12288)},
                34 * MiB,
                4096,
                0,
                EFI_SUCCESS,
                2 * GiB + 16 * MiB},
        fit_row{"alignment 0 means 4096",
                {conventional(0x40001000, 16)},
                4096,
                0,
                0,
                EFI_SUCCESS,
                0x40001000},
        fit_row{"alignment 512 means 4096",
                {conventional(0x40001000, 16)},
                4096,
                512,
                0,
                EFI_SUCCESS,
                0x40001000},
        fit_row{"min inside a range",
                {conventional(2 * GiB, 65536)},
                MiB,
                2 * MiB,
                2 * GiB + 1,
                EFI_SUCCESS,
                2 * GiB + 2 * MiB},
        fit_row{"hot-pluggable skipped",
                {conventional(GiB, 65536, EFI_MEMORY_HOT_PLUGGABLE), conventional(3 * GiB, 1024)},
                MiB,
                4096,
                0,
                EFI_SUCCESS,
                3 * GiB},
        fit_row{"other types skipped",
                {typed(EfiBootServicesData, GiB, 65536), typed(EfiLoaderData, GiB, 65536),
                 conventional(GiB + 256 * MiB, 256)},
                MiB,
                4096,
                0,
                EFI_SUCCESS,
                GiB + 256 * MiB},
        fit_row{"map order, not address order",
                {conventional(3 * GiB, 1024), conventional(GiB, 1024)},
                MiB,
                4096,
                0,
                EFI_SUCCESS,
                3 * GiB},
        fit_row{"aligned block runs past the range",
                {conventional(0x40001000, 256)},
                MiB,
                2 * MiB,
                0,
                EFI_NOT_FOUND,
                0},
        fit_row{"range at address 0", {conventional(0, 1024)}, MiB, 2 * MiB, 0, EFI_SUCCESS, 0},
        fit_row{"block ending exactly at 4 GiB",
                {conventional(4 * GiB - MiB, 256)},
                MiB,
                4096,
                0,
                EFI_SUCCESS,
                4 * GiB - MiB},
        fit_row{"block crossing 4 GiB skipped",
                {conventional(4 * GiB - MiB, 1024), conventional(GiB, 512)},
                2 * MiB,
                4096,
                0,
                EFI_SUCCESS,
                GiB},
        fit_row{"memory above 4 GiB skipped",
                {conventional(8 * GiB, 65536)},
                MiB,
                4096,
                0,
                EFI_NOT_FOUND,
                0},
        fit_row{"empty map", {}, MiB, 4096, 0, EFI_NOT_FOUND, 0}));

// A range can look free in the map and still be refused by the firmware, so a refusal moves the
// search on to the next descriptor. The firmware's own status is dropped: when every range is
// refused, the result is EFI_NOT_FOUND, not EFI_OUT_OF_RESOURCES.
TEST(LowestFitRefused, GoesOnToTheNextAndEndsInNotFound) {
  stub_firmware fw;
  place_in(fw, {conventional(GiB, 1024), conventional(2 * GiB, 1024), conventional(3 * GiB, 1024)});
  fw.fail_call("AllocatePages", 1, EFI_OUT_OF_RESOURCES, 2);  // all but the one at 3 GiB
  UINTN addr = 0;
  EXPECT_EQ(alloc_lowest_fit(MiB, 4096, &addr, 0), EFI_SUCCESS);
  EXPECT_EQ(addr, 3 * GiB);
  EXPECT_EQ(fw.memory().page_allocations().size(), 3u);

  // Refused requests are recorded too, and the list still holds the three from the first search,
  // so only the difference counts.
  size_t before = fw.memory().page_allocations().size();
  fw.fail_call("AllocatePages", 1, EFI_OUT_OF_RESOURCES, 3);
  EXPECT_EQ(alloc_lowest_fit(MiB, 4096, &addr, 0), EFI_NOT_FOUND);
  EXPECT_EQ(fw.memory().page_allocations().size() - before, 3u);
  EXPECT_EQ(fw.memory().pool_count(), 0u);
}

// Without a map there is no search, so the status of the failed map read comes back instead of
// EFI_NOT_FOUND.
TEST(LowestFitRefused, UnreadableMapGivesItsStatus) {
  stub_firmware fw;
  fw.fail_call("AllocatePool", 1, EFI_OUT_OF_RESOURCES);
  UINTN addr = 0;
  EXPECT_EQ(alloc_lowest_fit(MiB, 4096, &addr, 0), EFI_OUT_OF_RESOURCES);
}

// In order: no address, an empty image, an empty allocation, and an allocation smaller than the
// image. They are turned down before any request, and without the console message that a failed
// allocation gives.
TEST(MoveImageToFit, RejectsBadArguments) {
  stub_firmware fw;
  UINTN addr = 0x1000;
  EXPECT_EQ(move_image_to_fit(nullptr, 1, 1, 0, 4096, 0), EFI_INVALID_PARAMETER);
  EXPECT_EQ(move_image_to_fit(&addr, 0, 1, 0, 4096, 0), EFI_INVALID_PARAMETER);
  EXPECT_EQ(move_image_to_fit(&addr, 1, 0, 0, 4096, 0), EFI_INVALID_PARAMETER);
  EXPECT_EQ(move_image_to_fit(&addr, 2, 1, 0, 4096, 0), EFI_INVALID_PARAMETER);
  EXPECT_TRUE(fw.memory().page_allocations().empty());
  EXPECT_EQ(fw.console_text(), "");
}

TEST(MoveImageToFit, CopiesToThePreferredAddressOrTheLowestFit) {
  alignas(4096) static UINT8 old_image[8192];
  std::memset(old_image, 0x3c, sizeof(old_image));
  {
    stub_firmware fw;
    UINTN pref = static_cast<UINTN>(fw.memory().address(0x100000));
    UINTN addr = reinterpret_cast<UINTN>(old_image);
    // Only the 5000 image bytes need copying, but the allocation covers all 8192, which makes 2
    // pages. Byte 4999 is the last one of the image.
    EXPECT_EQ(move_image_to_fit(&addr, 5000, 8192, pref, 4096, 0), EFI_SUCCESS);
    EXPECT_EQ(addr, pref);
    EXPECT_EQ(fw.memory().page_allocations().at(0).pages, 2u);
    EXPECT_EQ(static_cast<UINT8 *>(fw.memory().pointer(pref))[4999], 0x3c);
  }
  {
    stub_firmware fw;
    // The map holds just these two pages, so the fallback search has one possible answer.
    fw.memory().shape({sim::arena_range(EfiConventionalMemory, 0x200000, 2, 0)});
    UINTN fallback = static_cast<UINTN>(fw.memory().address(0x200000));
    UINTN pref = static_cast<UINTN>(fw.memory().address(0x100000));
    UINT8 *fallback_bytes = static_cast<UINT8 *>(fw.memory().pointer(fallback));
    // Cleared first, so that finding 0x3c in the last byte proves the copy reached the end of the
    // image.
    std::memset(fallback_bytes, 0, 8192);
    fw.fail_call("AllocatePages", 1, EFI_NOT_FOUND);  // the preferred address
    UINTN addr = reinterpret_cast<UINTN>(old_image);
    EXPECT_EQ(move_image_to_fit(&addr, 8192, 8192, pref, 4096, 0), EFI_SUCCESS);
    EXPECT_EQ(addr, fallback);
    EXPECT_EQ(fallback_bytes[8191], 0x3c);
  }
}

TEST(MoveImageToFit, ReportsWhenNeitherPlaceWorks) {
  stub_firmware fw;
  // The count is large enough to refuse the preferred address and whatever the fallback search
  // asks for after it.
  fw.fail_call("AllocatePages", 1, EFI_NOT_FOUND, 1000);
  UINTN addr = 0x1000;
  EXPECT_EQ(move_image_to_fit(&addr, 16, 16, 0x2000, 4096, 0), EFI_NOT_FOUND);
  EXPECT_EQ(addr, 0x1000u);
  EXPECT_NE(fw.console_text().find("ERROR: Failed to allocate usable memory for kernel.\n"),
            std::string::npos);
}

}  // namespace
