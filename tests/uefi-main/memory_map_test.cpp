// fetch_memory_map: buffer growth, spare room, failures and optional outputs.
#include "tests/uefi-main/scripted_services.h"
#include "uefi/memory/memory_map.h"
#include <gtest/gtest.h>

namespace {

// The outputs start at zero, so a field that fetch_memory_map leaves alone reads as 0.
struct fetch_result {
  EFI_STATUS status;
  EFI_MEMORY_DESCRIPTOR *map = nullptr;
  UINTN mmap_size = 0, desc_size = 0, map_key = 0, buffer_size = 0;
  UINT32 desc_ver = 0;
};

fetch_result fetch(bool with_optional = true) {
  fetch_result r;
  memory_map_request req = {&r.map, &r.mmap_size, &r.desc_size,
                            with_optional ? &r.desc_ver : nullptr,
                            with_optional ? &r.map_key : nullptr, &r.buffer_size};
  r.status = fetch_memory_map(&req);
  return r;
}

// Only the number of descriptors and their stride matter here, so all entries are the same
// one-page range.
void shape(scripted_services &fw, size_t count, UINTN desc_size) {
  fw.desc_size = desc_size;
  fw.map.assign(count, conventional(0x40000000, 1));
}

struct growth_row {
  const char *what;
  size_t count;
  UINTN desc_size;
  std::vector<UINTN> pool_sizes;  // buffers allocated, in order
};

class FetchGrowth : public ::testing::TestWithParam<growth_row> {};

TEST_P(FetchGrowth, AllocatesTheseBuffersAndKeepsEightSpare) {
  const growth_row &row = GetParam();
  scripted_services fw;
  shape(fw, row.count, row.desc_size);
  fetch_result r = fetch();
  ASSERT_EQ(r.status, EFI_SUCCESS);
  EXPECT_EQ(fw.pool_sizes, row.pool_sizes);
  EXPECT_EQ(r.mmap_size, row.count * row.desc_size);
  EXPECT_EQ(r.desc_size, row.desc_size);
  EXPECT_EQ(r.buffer_size, row.pool_sizes.back());
  EXPECT_GE(r.buffer_size, r.mmap_size + 8 * r.desc_size);
  // The buffer given up while growing must be freed; the one left is the map handed to the caller.
  EXPECT_EQ(fw.live_pool.size(), 1u);
  EXPECT_EQ(fw.live_pool.count(r.map), 1u);
  EXPECT_EQ(r.map_key, fw.map_key);
  EXPECT_EQ(r.desc_ver, EFI_MEMORY_DESCRIPTOR_VERSION);
}

// The final size must hold the map plus eight descriptors. 24 * 40 + 8 * 40 is exactly 1280, so
// the first buffer stays. With 25 the map (1000 bytes) still fits in 1280, but only seven spare
// entries remain, so 1320 is allocated. 30 * 48 + 384 gives 1824, and 200 * 40 + 320 gives 8320.
INSTANTIATE_TEST_SUITE_P(
    Rows, FetchGrowth,
    ::testing::Values(growth_row{"24 of 40 fit the first buffer", 24, 40, {1280}},
                      growth_row{"25 of 40 leave 7 spare", 25, 40, {1280, 1320}},
                      growth_row{"48-byte descriptors", 30, 48, {1280, 1824}},
                      growth_row{"a large map", 200, 40, {1280, 8320}}));

// Without a stride the spare room can't be computed, so the second buffer is just the 2000 bytes
// asked for. That call succeeds and reports a stride of 40, which leaves no spare entry, so a
// third buffer of 2000 + 8 * 40 = 2320 follows.
TEST(FetchMemoryMap, TooSmallWithStrideZeroAsksExactlyThenAddsSpare) {
  scripted_services fw;
  int call = 0;
  fw.get_memory_map = [&](UINTN *size, EFI_MEMORY_DESCRIPTOR *, UINTN *key, UINTN *ds, UINT32 *ver) {
    ++call;
    if (call == 1) {
      *size = 2000;
      *ds = 0;
      return EFI_BUFFER_TOO_SMALL;
    }
    *size = 2000;  // fills the buffer completely
    *ds = 40;
    *key = 7;
    *ver = 1;
    return EFI_SUCCESS;
  };
  fetch_result r = fetch();
  ASSERT_EQ(r.status, EFI_SUCCESS);
  EXPECT_EQ(fw.pool_sizes, (std::vector<UINTN>{1280, 2000, 2320}));
  EXPECT_EQ(r.buffer_size, 2320u);
  EXPECT_EQ(fw.live_pool.size(), 1u);
}

// Only "buffer too small" is worth another try; other errors must come back unchanged after one
// call.
TEST(FetchMemoryMap, OtherFailureFreesAndReturnsAtOnce) {
  scripted_services fw;
  fw.get_memory_map = [](UINTN *, EFI_MEMORY_DESCRIPTOR *, UINTN *, UINTN *, UINT32 *) {
    return EFI_INVALID_PARAMETER;
  };
  EXPECT_EQ(fetch().status, EFI_INVALID_PARAMETER);
  EXPECT_EQ(fw.get_memory_map_calls, 1);
  EXPECT_TRUE(fw.live_pool.empty());
}

// A map can't be walked with a stride of 0, so even a successful call has to be turned into an
// error.
TEST(FetchMemoryMap, SuccessWithoutStrideIsAnErrorAndFreesTheBuffer) {
  scripted_services fw;
  fw.get_memory_map = [](UINTN *size, EFI_MEMORY_DESCRIPTOR *, UINTN *, UINTN *ds, UINT32 *) {
    *size = 400;
    *ds = 0;
    return EFI_SUCCESS;
  };
  EXPECT_EQ(fetch().status, EFI_DEVICE_ERROR);
  EXPECT_EQ(fw.get_memory_map_calls, 1);
  EXPECT_TRUE(fw.live_pool.empty());
}

// The buffer comes first, so when the pool fails the firmware is never asked for a map.
TEST(FetchMemoryMap, PoolFailureHoldsNothing) {
  scripted_services fw;
  fw.allocate_pool = [](UINTN, void **) { return EFI_OUT_OF_RESOURCES; };
  EXPECT_EQ(fetch().status, EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(fw.get_memory_map_calls, 0);
  EXPECT_TRUE(fw.live_pool.empty());
}

TEST(FetchMemoryMap, NullKeyAndVersionStillSucceed) {
  scripted_services fw;
  shape(fw, 3, 40);
  fetch_result r = fetch(false);
  ASSERT_EQ(r.status, EFI_SUCCESS);
  EXPECT_EQ(r.mmap_size, 120u);
  // The firmware's key and version have nowhere to go, so the zeros from fetch_result remain.
  EXPECT_EQ(r.map_key, 0u);
  EXPECT_EQ(r.desc_ver, 0u);
}

}  // namespace
