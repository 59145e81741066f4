// fetch_memory_map: buffer growth, spare room, failures and optional outputs.
#include "tests/uefi/stub_firmware.h"
#include "uefi/memory/memory_map.h"
#include <gtest/gtest.h>

namespace {

// Everything but the status starts at null or zero, so a test can tell an output that was filled
// in from one that was left alone.
struct fetch_result {
  EFI_STATUS status;
  EFI_MEMORY_DESCRIPTOR *map = nullptr;
  UINTN mmap_size = 0, desc_size = 0, map_key = 0, buffer_size = 0;
  UINT32 desc_ver = 0;
};

// Without the optional outputs the request carries null for the version and the key, and those two
// fields of the result keep their zeros. The map buffer is not released here, so after a success
// the firmware still counts it as a held pool block.
fetch_result fetch(bool with_optional = true) {
  fetch_result r;
  memory_map_request req = {&r.map,
                            &r.mmap_size,
                            &r.desc_size,
                            with_optional ? &r.desc_ver : nullptr,
                            with_optional ? &r.map_key : nullptr,
                            &r.buffer_size};
  r.status = fetch_memory_map(&req);
  return r;
}

// A map of `count` one-page descriptors reported at the given stride.
void shape(stub_firmware &fw, size_t count, UINTN desc_size) {
  // The pages lie side by side from the arena's start. A stride of 0 is passed on as it is, which
  // gives the failure table its success without a stride.
  std::vector<sim::MemoryRange> ranges;
  for (size_t i = 0; i < count; i++)
    ranges.push_back(sim::arena_range(EfiConventionalMemory, i * EFI_PAGE_SIZE, 1));
  fw.memory().shape(ranges);
  fw.memory().set_descriptor_size(desc_size);
}

bool holds_pool(stub_firmware &fw, const void *p) { return fw.memory().find_pool(p) != nullptr; }

struct growth_row {
  const char *what;
  size_t count;
  UINTN desc_size;
  // The last entry is the buffer handed back; the ones before it were too small or left too little
  // spare room.
  std::vector<UINTN> pool_sizes;  // buffers allocated, in order
};

class FetchGrowth : public ::testing::TestWithParam<growth_row> {};

// The second buffer is the map's size plus eight descriptors. 24 * 40 + 8 * 40 is exactly 1280, so
// the first buffer is kept; 25 * 40 + 320 is 1320, so a second is needed. With 48-byte
// descriptors, 30 * 48 + 384 gives 1824.
TEST_P(FetchGrowth, AllocatesTheseBuffersAndKeepsEightSpare) {
  const growth_row &row = GetParam();
  stub_firmware fw;
  shape(fw, row.count, row.desc_size);
  fetch_result r = fetch();
  ASSERT_EQ(r.status, EFI_SUCCESS);
  EXPECT_EQ(fw.memory().pool_sizes(), row.pool_sizes);
  EXPECT_EQ(r.mmap_size, row.count * row.desc_size);
  EXPECT_EQ(r.desc_size, row.desc_size);
  EXPECT_EQ(r.buffer_size, row.pool_sizes.back());
  EXPECT_GE(r.buffer_size, r.mmap_size + 8 * r.desc_size);
  // One block left means that each outgrown buffer was freed on the way.
  EXPECT_EQ(fw.memory().pool_count(), 1u);
  EXPECT_TRUE(holds_pool(fw, r.map));
  EXPECT_EQ(r.map_key, fw.memory().map_key());
  EXPECT_EQ(r.desc_ver, EFI_MEMORY_DESCRIPTOR_VERSION);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FetchGrowth,
    ::testing::Values(growth_row{"24 of 40 fit the first buffer", 24, 40, {1280}},
                      growth_row{"25 of 40 leave 7 spare", 25, 40, {1280, 1320}},
                      growth_row{"48-byte descriptors", 30, 48, {1280, 1824}},
                      growth_row{"a large map", 200, 40, {1280, 8320}}));

TEST(FetchMemoryMap, TooSmallWithStrideZeroAsksExactlyThenAddsSpare) {
  stub_firmware fw;
  // With no stride reported, eight spare descriptors come to 0 bytes, so the second buffer is
  // 2000. That read succeeds and gives the stride of 40, but leaves no spare, so a third buffer of
  // 2000 + 320 follows.
  shape(fw, 50, 40);  // 2000 bytes
  fw.memory().set_zero_stride_when_too_small(true);
  fetch_result r = fetch();
  ASSERT_EQ(r.status, EFI_SUCCESS);
  EXPECT_EQ(fw.memory().pool_sizes(), (std::vector<UINTN>{1280, 2000, 2320}));
  EXPECT_EQ(r.buffer_size, 2320u);
  EXPECT_EQ(fw.memory().pool_count(), 1u);
}

// Failures: the status comes back, the map is asked for this often, no buffer is held.
struct failure_row {
  const char *what;
  void (*arrange)(stub_firmware &);
  EFI_STATUS status;
  // Zero when the buffer itself cannot be had, as the map is then not asked for.
  size_t get_map_calls;
};

class FetchFailure : public ::testing::TestWithParam<failure_row> {};

TEST_P(FetchFailure, ReturnsTheStatusAndHoldsNothing) {
  const failure_row &row = GetParam();
  stub_firmware fw;
  row.arrange(fw);
  EXPECT_EQ(fetch().status, row.status);
  EXPECT_EQ(fw.call_count("GetMemoryMap"), row.get_map_calls);
  EXPECT_EQ(fw.memory().pool_count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FetchFailure,
    ::testing::Values(failure_row{"another failure frees and returns at once",
                                  [](stub_firmware &fw) {
                                    fw.fail_call("GetMemoryMap", 1, EFI_INVALID_PARAMETER);
                                  },
                                  EFI_INVALID_PARAMETER, 1},
                      failure_row{"success without a stride is an error and frees the buffer",
                                  [](stub_firmware &fw) { shape(fw, 10, 0); }, EFI_DEVICE_ERROR, 1},
                      failure_row{"a pool failure holds nothing",
                                  [](stub_firmware &fw) {
                                    fw.fail_call("AllocatePool", 1, EFI_OUT_OF_RESOURCES);
                                  },
                                  EFI_OUT_OF_RESOURCES, 0}));

TEST(FetchMemoryMap, NullKeyAndVersionStillSucceed) {
  stub_firmware fw;
  shape(fw, 3, 40);
  fetch_result r = fetch(false);
  ASSERT_EQ(r.status, EFI_SUCCESS);
  EXPECT_EQ(r.mmap_size, 120u);
  EXPECT_EQ(r.map_key, 0u);
  EXPECT_EQ(r.desc_ver, 0u);
}

}  // namespace
