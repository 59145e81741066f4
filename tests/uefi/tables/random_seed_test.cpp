// The random-seed table: fresh bytes, carry-over of an earlier seed, wiping and failures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/firmware/sim_firmware.h"
#include "tests/uefi/console_text.h"
#include "tests/firmware/sim_rng.h"
#include "uefi/system_table.h"
#include "uefi/tables/random_seed.h"

namespace {

const EFI_GUID seed_guid = SEED_CONFIG_TABLE_GUID;
const std::string ALLOC_WARNING = "EFI stub: WARNING: Failed to allocate memory for RNG seed.\n";
const std::string RNG_WARNING = "EFI stub: WARNING: Failed to obtain seed from EFI_RNG_PROTOCOL\n";
// Has no newline at its end, unlike the two above; console output is compared whole, so the
// difference matters.
const std::string RETAIN = "EFI stub: WARNING: Retaining bootloader-supplied seed only";

// What each FreePool saw: whether the block held nothing but zeros past its first `skip`
// bytes at the moment it was freed.
struct free_watch {
  EFI_FREE_POOL original;
  std::vector<std::pair<const void *, bool>> frees;
  // 4 leaves out the size word of a table, 0 demands that the whole block is zero.
  size_t skip = 0;
};
// FreePool is a plain function pointer without a context argument, so the hook finds its record
// through this global. It must be set before the hook can run.
free_watch *watch;

// Inspects the block before passing the call on, since its bytes may be read only until the
// original has freed it. A pointer that is no known pool block is noted as not wiped.
EFI_STATUS EFIAPI watching_free_pool(void *p) {
  const sim::PoolBlock *b = sim::Firmware::current().memory().find_pool(p);
  bool zero = true;
  for (size_t i = watch->skip; b && i < b->size; i++)
    zero = zero && ((const uint8_t *)p)[i] == 0;
  watch->frees.push_back({p, b && zero});
  return watch->original(p);
}

class RandomSeed : public ::testing::Test {
protected:
  sim::Firmware fw;
  free_watch frees;

  // The original pointer is saved before it is replaced; the other way round the hook would call
  // itself without end.
  RandomSeed() {
    system_table_ptr = fw.system_table();
    frees.original = fw.boot_services()->FreePool;
    fw.boot_services()->FreePool = watching_free_pool;
    watch = &frees;
  }
  ~RandomSeed() { fw.boot_services()->FreePool = frees.original; }

  // A previous loader's table: seed_size, then `bytes` bytes 0x80, 0x81, ...
  uint8_t *previous_table(uint32_t seed_size, uint32_t bytes) {
    void *p;
    // Taken from the simulated memory directly and not through boot services, so building the
    // table uses up no injected AllocatePool failure. The size word and the bytes behind it are
    // separate parameters, which lets a table claim more than it holds.
    EXPECT_EQ(fw.memory().allocate_pool(EfiACPIReclaimMemory, 4 + bytes, &p), EFI_SUCCESS);
    uint8_t *t = (uint8_t *)p;
    memcpy(t, &seed_size, 4);
    for (uint32_t i = 0; i < bytes; i++)
      t[4 + i] = (uint8_t)(0x80 + i);
    fw.config_tables().install(seed_guid, t);
    fw.publish_config_tables();
    return t;
  }
  const uint8_t *installed() { return (const uint8_t *)fw.config_tables().find(seed_guid); }
  // Counts the seed bytes only, without the four bytes of the size word itself; the block is
  // therefore 4 larger.
  static uint32_t size_of(const uint8_t *t) {
    uint32_t n;
    memcpy(&n, t, 4);
    return n;
  }
  std::string out() { return console_text(fw); }
};

TEST_F(RandomSeed, FreshSeedOnly) {
  sim::Rng rng;
  ASSERT_EQ(install_seed_table(), EFI_SUCCESS);
  const uint8_t *t = installed();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(size_of(t), 32u);
  for (int i = 0; i < 32; i++)
    EXPECT_EQ(t[4 + i], 0x40 + i);
  const sim::PoolBlock *b = fw.memory().find_pool(t);
  ASSERT_NE(b, nullptr);
  // 4 bytes of size word and 32 of fresh seed.
  EXPECT_EQ(b->size, 36u);
  EXPECT_EQ(b->type, (UINT32)EfiACPIReclaimMemory);
  ASSERT_EQ(rng.calls().size(), 1u);
  // The raw algorithm is asked for first, and when it works there is no second request.
  EXPECT_TRUE(rng.calls()[0].raw);
  // The generator writes into the record itself, not into a buffer on the stack.
  EXPECT_EQ(rng.calls()[0].value, t + 4);
  EXPECT_EQ(out(), "");
}

struct carry_row {
  const char *what;
  uint32_t previous_size;
  uint32_t carried;
};

// A new table is the size word, 32 fresh bytes, then the old seed from offset 36. With 512 old
// bytes the size word says 544 and the block has 548 bytes. An old seed of 0 or more than 512
// bytes is passed over and the table holds fresh bytes alone.
TEST_F(RandomSeed, CarryOverRows) {
  const carry_row rows[] = {
      {"512 bytes", 512, 512},
      {"one byte", 1, 1},
      {"513 bytes: too large", 513, 0},
      {"size 0", 0, 0},
  };
  sim::Rng rng;
  for (const carry_row &r : rows) {
    // The oversized table claims 513 bytes but is backed by 8, so it has to be turned down by its
    // size word, before its contents are read.
    uint8_t *prev = previous_table(r.previous_size, r.previous_size > 512 ? 8 : r.previous_size);
    frees.frees.clear();
    frees.skip = 4;  // the previous table keeps its size word
    ASSERT_EQ(install_seed_table(), EFI_SUCCESS) << r.what;
    const uint8_t *t = installed();
    ASSERT_NE(t, prev) << r.what;
    EXPECT_EQ(size_of(t), 32 + r.carried) << r.what;
    EXPECT_EQ(fw.memory().find_pool(t)->size, 36 + r.carried) << r.what;
    for (uint32_t i = 0; i < r.carried; i++)
      ASSERT_EQ(t[36 + i], (uint8_t)(0x80 + i)) << r.what << i;
    if (r.carried) {
      ASSERT_EQ(frees.frees.size(), 1u) << r.what;
      EXPECT_EQ(frees.frees[0].first, prev) << r.what;
      EXPECT_TRUE(frees.frees[0].second) << r.what << ": seed bytes not wiped";
    } else {
      // A table that was not carried over is neither freed nor changed, so the row has to free it
      // itself.
      EXPECT_TRUE(frees.frees.empty()) << r.what;
      EXPECT_EQ(size_of(prev), r.previous_size) << r.what;
      // With size 0 the block ends after the size word and there is no prev[4] to read.
      if (r.previous_size)
        EXPECT_EQ(prev[4], 0x80) << r.what;
      fw.memory().free_pool(prev);
    }
    // Uninstalled before it is freed, so that the next row does not find a pointer to freed pool.
    fw.config_tables().install(seed_guid, nullptr);
    fw.memory().free_pool((void *)t);
  }
  EXPECT_TRUE(fw.errors().empty());
}

struct failure_row {
  const char *what;
  bool previous;
  // The firmware call that fails on its first use with `result`; null when the failure comes from
  // the generator.
  const char *service;
  // What the generator answers to the raw request and to the one for the default algorithm. Only
  // EFI_UNSUPPORTED from the first leads to the second.
  EFI_STATUS raw, fallback;
  EFI_STATUS result;
  std::string message;
  size_t rng_calls;
};

TEST(RandomSeedFailures, KeepThePreviousTableAndWipeTheirOwn) {
  free_watch frees;
  watch = &frees;
  const failure_row rows[] = {
      {"no protocol", true, "LocateProtocol", 0, 0, EFI_NOT_FOUND, "", 0},
      {"pool", false, "AllocatePool", 0, 0, EFI_OUT_OF_RESOURCES, ALLOC_WARNING, 0},
      {"pool, previous table", true, "AllocatePool", 0, 0, EFI_OUT_OF_RESOURCES,
       ALLOC_WARNING + RETAIN, 0},
      {"raw unsupported, default works", false, nullptr, EFI_UNSUPPORTED, EFI_SUCCESS, EFI_SUCCESS,
       "", 2},
      {"raw unsupported, default fails", true, nullptr, EFI_UNSUPPORTED, EFI_DEVICE_ERROR,
       EFI_DEVICE_ERROR, RNG_WARNING + RETAIN, 2},
      {"raw fails otherwise: no second request", false, nullptr, EFI_DEVICE_ERROR, EFI_SUCCESS,
       EFI_DEVICE_ERROR, RNG_WARNING, 1},
      {"install fails", true, "InstallConfigurationTable", 0, 0, EFI_OUT_OF_RESOURCES,
       RNG_WARNING + RETAIN, 1},
  };
  for (const failure_row &r : rows) {
    sim::Firmware f;
    system_table_ptr = f.system_table();
    frees.original = f.boot_services()->FreePool;
    f.boot_services()->FreePool = watching_free_pool;
    frees.frees.clear();
    // The stub's own record must be wiped completely, its size word included.
    frees.skip = 0;
    uint8_t *prev = nullptr;
    if (r.previous) {
      void *p;
      f.memory().allocate_pool(EfiACPIReclaimMemory, 4 + 16, &p);
      prev = (uint8_t *)p;
      uint32_t n = 16;
      memcpy(prev, &n, 4);
      memset(prev + 4, 0x77, 16);
      f.config_tables().install(seed_guid, prev);
      f.publish_config_tables();
    }
    sim::Rng rng;
    rng.set_raw_status(r.raw);
    rng.set_default_status(r.fallback);
    if (r.service)
      f.fail_call(r.service, 1, r.result);
    EXPECT_EQ(install_seed_table(), r.result) << r.what;
    EXPECT_EQ(console_text(f), r.message) << r.what;
    EXPECT_EQ(rng.calls().size(), r.rng_calls) << r.what;
    if (r.result == EFI_SUCCESS) {
      EXPECT_FALSE(rng.calls()[1].raw) << r.what;
      f.boot_services()->FreePool = frees.original;
      // The checks below hold for failures only; here a new table is rightly installed and still
      // allocated.
      continue;
    }
    // The previous table, if any, is untouched and still installed.
    EXPECT_EQ(f.config_tables().find(seed_guid), (void *)prev) << r.what;
    if (prev) {
      EXPECT_EQ(prev[4], 0x77) << r.what;
      // Goes around the hooked FreePool, so it does not add to the frees counted below.
      f.memory().free_pool(prev);
    }
    EXPECT_EQ(f.memory().pool_count(), 0u) << r.what;
    // Whatever of the stub's own record was freed held only zeros.
    for (auto &fr : frees.frees)
      if (fr.first != prev)
        EXPECT_TRUE(fr.second) << r.what << ": record not wiped";
    // A row that reached the generator had allocated its record by then and must free it exactly
    // once; the rows that stopped earlier had none to free.
    EXPECT_EQ(frees.frees.size(), r.rng_calls ? 1u : 0u) << r.what;
    f.boot_services()->FreePool = frees.original;
  }
}

}  // namespace
