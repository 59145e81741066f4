// build_kernel_tree_and_take_over, take_over_from_firmware and the exit callback.
#include "tests/uefi/stub_firmware.h"
#include "uefi/cmdline/cmdline.h"
#include "uefi/console/console.h"
#include "uefi/tree/kernel_tree.h"
#include "lib/fdt/libfdt.h"
#include <gtest/gtest.h>
#include <cstring>
#include <functional>

namespace {

constexpr UINT64 RT = EFI_MEMORY_RUNTIME;
constexpr UINT64 TREE_OFFSET = 0x400000;  // where in the arena the tree's pages lie

EFI_MEMORY_DESCRIPTOR region(UINT32 type, UINT64 start, UINT64 pages, UINT64 attr) {
  EFI_MEMORY_DESCRIPTOR d{};
  d.Type = type;
  d.PhysicalStart = start;
  d.NumberOfPages = pages;
  d.Attribute = attr;
  return d;
}

sim::MemoryRange map_only(UINT32 type, UINT64 start, UINT64 pages, UINT64 attr) {
  return sim::absolute_range(type, start, pages, attr);
}

UINT64 be64(const void *p) {
  const UINT8 *b = static_cast<const UINT8 *>(p);
  UINT64 v = 0;
  for (int i = 0; i < 8; i++)
    v = (v << 8) | b[i];
  return v;
}

UINT32 be32(const void *p) {
  const UINT8 *b = static_cast<const UINT8 *>(p);
  return (UINT32(b[0]) << 24) | (UINT32(b[1]) << 16) | (UINT32(b[2]) << 8) | b[3];
}

// A firmware with a small memory map holding two runtime regions; the only conventional
// memory is the 2 MiB the tree's pages take, in the arena.
struct tree_fixture {
  stub_firmware fw;
  UINT64 pages;  // where the tree's pages come from
  UINTN tree = 0;

  tree_fixture() {
    fw.memory().shape(
        {sim::arena_range(EfiConventionalMemory, TREE_OFFSET, NEW_TREE_SIZE / 4096, 0),
         map_only(EfiRuntimeServicesCode, 0x7f000000, 512, RT | EFI_MEMORY_WB),
         map_only(EfiBootServicesData, 0x7f200000, 1, 0),
         map_only(EfiRuntimeServicesData, 0x7f211000, 3, RT)});
    fw.memory().set_descriptor_size(40);
    pages = fw.memory().address(TREE_OFFSET);
    opt_novamap = 0;
    opt_disable_early_pci_dma = 0;
    identity_runtime_map = 0;
  }
  ~tree_fixture() {
    opt_novamap = 0;
    identity_runtime_map = 0;
  }

  EFI_STATUS build(const char *cmdline = "console=ttyAMA0", const void *old = nullptr,
                   UINT32 old_size = 0, UINT64 initrd_addr = 0, UINT64 initrd_size = 0) {
    return build_kernel_tree_and_take_over(fw.image_handle(), &tree, initrd_addr, initrd_size,
                                           cmdline, old, old_size);
  }
  void *fdt() const { return reinterpret_cast<void *>(tree); }
  int chosen() const { return fdt_path_offset(fdt(), "/chosen"); }
  const void *prop(const char *name, int *len) const {
    return fdt_getprop(fdt(), chosen(), name, len);
  }
  size_t pool_left() { return fw.memory().pool_count(); }
  const sim::Firmware::VirtualMapCall &virtual_map() { return fw.virtual_map_calls().at(0); }
  const EFI_MEMORY_DESCRIPTOR *virtual_descs() {
    return reinterpret_cast<const EFI_MEMORY_DESCRIPTOR *>(virtual_map().map.data());
  }
};

// Runs `act` after the nth successful GetMemoryMap.
struct after_map_read {
  int reads = 0, nth;
  std::function<void()> act;
  after_map_read(tree_fixture &t, int n, std::function<void()> a) : nth(n), act(std::move(a)) {
    t.fw.memory().set_after_get_memory_map(
        [](void *c) {
          auto *self = static_cast<after_map_read *>(c);
          if (++self->reads == self->nth)
            self->act();
        },
        this);
  }
};

// A small source tree with reservations and, optionally, "/chosen/bootargs"; pad bytes of
// filler make it as large as asked.
std::vector<UINT8> source_tree(bool with_bootargs, int reservations = 2, size_t pad = 0) {
  std::vector<UINT8> buf(0x1000 + pad);
  fdt_create_empty_tree(buf.data(), buf.size());
  for (int i = 0; i < reservations; i++)
    fdt_add_mem_rsv(buf.data(), 0x48000000 + i * 0x100000, 0x1000);
  UINT8 one[4] = {0, 0, 0, 1};
  fdt_setprop(buf.data(), 0, "#address-cells", one, 4);
  if (pad)
    fdt_setprop(buf.data(), 0, "filler", std::vector<UINT8>(pad).data(), pad);
  int chosen = fdt_add_subnode(buf.data(), 0, "chosen");
  if (with_bootargs)
    fdt_setprop(buf.data(), chosen, "bootargs", "old args", 9);
  fdt_pack(buf.data());
  buf.resize(fdt_totalsize(buf.data()));
  return buf;
}

TEST(KernelTree, EmptyTreeGetsCellsChosenAndTheFinalMap) {
  tree_fixture t;
  ASSERT_EQ(t.build(), EFI_SUCCESS);
  ASSERT_EQ(fdt_check_header(t.fdt()), 0);
  EXPECT_EQ(fdt_version(t.fdt()), 17u);
  EXPECT_EQ(fdt_num_mem_rsv(t.fdt()), 0);
  EXPECT_LT(fdt_totalsize(t.fdt()), 0x1000u) << "packed";
  int len = 0;
  const void *cells = fdt_getprop(t.fdt(), 0, "#address-cells", &len);
  ASSERT_EQ(len, 4);
  EXPECT_EQ(be32(cells), 2u);
  cells = fdt_getprop(t.fdt(), 0, "#size-cells", &len);
  ASSERT_EQ(len, 4);
  EXPECT_EQ(be32(cells), 2u);
  EXPECT_STREQ(static_cast<const char *>(t.prop("bootargs", &len)), "console=ttyAMA0");
  EXPECT_EQ(len, 16);
  EXPECT_EQ(be64(t.prop("vorel,uefi-system-table", &len)),
            reinterpret_cast<UINTN>(t.fw.system_table()));
  EXPECT_EQ(len, 8);
  EXPECT_EQ(t.prop("vorel,initrd-start", &len), nullptr);

  // The memory-map properties describe the final map, which stays allocated.
  UINT64 map_addr = be64(t.prop("vorel,uefi-mmap-start", &len));
  EXPECT_EQ(len, 8);
  EXPECT_NE(t.fw.memory().find_pool(reinterpret_cast<void *>(map_addr)), nullptr);
  EXPECT_EQ(be32(t.prop("vorel,uefi-mmap-size", &len)), 4 * 40u);
  EXPECT_EQ(be32(t.prop("vorel,uefi-mmap-desc-size", &len)), 40u);
  EXPECT_EQ(be32(t.prop("vorel,uefi-mmap-desc-ver", &len)), 1u);
  // Left allocated: the final map and the runtime-descriptor buffer; nothing after the exit.
  EXPECT_EQ(t.pool_left(), 2u);
  EXPECT_EQ(t.fw.call_count("ExitBootServices"), 1u);
  EXPECT_EQ(t.fw.stale_exit_attempts(), 0u);
  EXPECT_TRUE(t.fw.boot_services_exited());
  EXPECT_TRUE(t.fw.errors().empty()) << "no boot service after the exit";
  EXPECT_NE(t.fw.console_text().find("EFI stub: Exiting boot services...\n"), std::string::npos);
}

TEST(KernelTree, RuntimeRegionsGetPackedVirtualAddresses) {
  tree_fixture t;
  ASSERT_EQ(t.build(), EFI_SUCCESS);
  ASSERT_EQ(t.fw.virtual_map_calls().size(), 1u);
  ASSERT_EQ(t.virtual_map().descriptor_size, 40u);
  ASSERT_EQ(t.virtual_map().map_size, 2 * 40u);
  const EFI_MEMORY_DESCRIPTOR *virt = t.virtual_descs();
  EXPECT_EQ(virt[0].PhysicalStart, 0x7f000000u);
  EXPECT_EQ(virt[0].VirtualStart, 0x20000000u);
  EXPECT_EQ(virt[1].PhysicalStart, 0x7f211000u);
  EXPECT_EQ(virt[1].VirtualStart, 0x20201000u);
  // The final map carries the same virtual addresses.
  int len;
  auto *final_map =
      reinterpret_cast<EFI_MEMORY_DESCRIPTOR *>(be64(t.prop("vorel,uefi-mmap-start", &len)));
  EXPECT_EQ(final_map[1].VirtualStart, 0x20000000u);
  EXPECT_EQ(final_map[3].VirtualStart, 0x20201000u);
}

// The runtime map's choices: how often SetVirtualAddressMap is called, the addresses handed
// to it and the addresses of the final map's two runtime regions.
constexpr UINT64 kPhysical = ~0ull;  // the final map's address is its physical one
struct vmap_row {
  const char *what;
  void (*arrange)(tree_fixture &);
  size_t calls;
  std::vector<UINT64> handed;  // the first addresses of the call, if any
  UINT64 final1, final3;
};

class VirtualMapChoices : public ::testing::TestWithParam<vmap_row> {};

TEST_P(VirtualMapChoices, CallAndFinalMap) {
  const vmap_row &row = GetParam();
  tree_fixture t;
  row.arrange(t);
  ASSERT_EQ(t.build(), EFI_SUCCESS);
  ASSERT_EQ(t.fw.virtual_map_calls().size(), row.calls);
  for (size_t i = 0; i < row.handed.size(); i++)
    EXPECT_EQ(t.virtual_descs()[i].VirtualStart, row.handed[i]) << i;
  int len;
  auto *final_map =
      reinterpret_cast<EFI_MEMORY_DESCRIPTOR *>(be64(t.prop("vorel,uefi-mmap-start", &len)));
  EXPECT_EQ(final_map[1].VirtualStart,
            row.final1 == kPhysical ? final_map[1].PhysicalStart : row.final1);
  EXPECT_EQ(final_map[3].VirtualStart,
            row.final3 == kPhysical ? final_map[3].PhysicalStart : row.final3);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, VirtualMapChoices,
    ::testing::Values(vmap_row{"novamap: no call, the final map keeps physical addresses",
                               [](tree_fixture &) { opt_novamap = 1; },
                               0,
                               {},
                               kPhysical,
                               kPhysical},
                      vmap_row{"identity map: one call with the physical addresses",
                               [](tree_fixture &) { identity_runtime_map = 1; },
                               1,
                               {0x7f000000u, 0x7f211000u},
                               0x7f000000u,
                               0x7f211000u},
                      vmap_row{"refused call: the final map says no virtual addresses",
                               [](tree_fixture &t) {
                                 t.fw.set_virtual_address_map_status(EFI_UNSUPPORTED);
                               },
                               1,
                               {},
                               0,
                               0}));

TEST(KernelTree, CopiedTreeLosesReservationsAndKeepsOldBootargs) {
  std::vector<UINT8> old = source_tree(true);
  for (const char *cmdline : {static_cast<const char *>(nullptr), ""}) {
    tree_fixture t;
    ASSERT_EQ(t.build(cmdline, old.data(), 0), EFI_SUCCESS);
    EXPECT_EQ(fdt_num_mem_rsv(t.fdt()), 0);
    int len;
    EXPECT_STREQ(static_cast<const char *>(t.prop("bootargs", &len)), "old args");
    EXPECT_EQ(fdt_getprop(t.fdt(), 0, "#size-cells", &len), nullptr)
        << "cells only on an empty tree";
  }
  tree_fixture t;
  ASSERT_EQ(t.build("new", old.data(), 0), EFI_SUCCESS);
  int len;
  EXPECT_STREQ(static_cast<const char *>(t.prop("bootargs", &len)), "new");
}

TEST(KernelTree, InitrdRangeIsWrittenIn64Bits) {
  tree_fixture t;
  ASSERT_EQ(t.build("x", nullptr, 0, 0xFFFFF000ull, 0x2000), EFI_SUCCESS);
  int len;
  EXPECT_EQ(be64(t.prop("vorel,initrd-start", &len)), 0xFFFFF000ull);
  EXPECT_EQ(be64(t.prop("vorel,initrd-end", &len)), 0x100001000ull);
}

struct refusal_row {
  const char *what;
  int old_size_delta;  // old_tree_size relative to totalsize; INT32_MIN: pass 0
  bool corrupt_magic;
  size_t pad;  // makes the old tree too large for the buffer
  const char *message;
};

TEST(KernelTree, SourceTreeChecks) {
  const refusal_row rows[] = {
      {"size not given", INT32_MIN, false, 0, nullptr},
      {"size equal", 0, false, 0, nullptr},
      {"one byte short", -1, false, 0, "ERROR: Truncated device tree! foo!\n"},
      {"bad header", 0, true, 0, "ERROR: Device Tree header not valid!\n"},
      {"too large for 2 MiB", 0, false, NEW_TREE_SIZE, nullptr},
  };
  for (const refusal_row &row : rows) {
    std::vector<UINT8> old = source_tree(false, 1, row.pad);
    if (row.corrupt_magic)
      old[0] ^= 0xff;
    UINT32 size = row.old_size_delta == INT32_MIN ? 0 : UINT32(old.size()) + row.old_size_delta;
    tree_fixture t;
    EFI_STATUS status = t.build("x", old.data(), size);
    bool refused = row.message || row.pad;
    EXPECT_EQ(status, refused ? EFI_LOAD_ERROR : EFI_SUCCESS) << row.what;
    if (!refused)
      continue;
    std::string out = t.fw.console_text();
    if (row.message)
      EXPECT_NE(out.find(row.message), std::string::npos) << row.what;
    EXPECT_NE(out.find("ERROR: Unable to construct new device tree.\n"), std::string::npos)
        << row.what;
    EXPECT_EQ(t.fw.memory().pool_count(), 0u) << row.what;
    ASSERT_EQ(t.fw.memory().page_frees().size(), 1u);
    EXPECT_EQ(t.fw.memory().page_frees()[0].address, t.pages);
    EXPECT_EQ(t.fw.memory().page_frees()[0].pages, 512u);
    EXPECT_EQ(t.fw.call_count("ExitBootServices"), 0u);
  }
}

TEST(KernelTree, EarlyFailures) {
  {
    tree_fixture t;
    t.fw.fail_call("AllocatePool", 1, EFI_OUT_OF_RESOURCES);
    t.tree = 99;
    EXPECT_EQ(t.build(), EFI_OUT_OF_RESOURCES);
    EXPECT_NE(t.fw.console_text().find("ERROR: Unable to retrieve UEFI memory map.\n"),
              std::string::npos);
    EXPECT_EQ(t.tree, 99u);
  }
  {
    tree_fixture t;
    t.fw.fail_call("AllocatePages", 1, EFI_OUT_OF_RESOURCES);
    t.tree = 99;
    EXPECT_EQ(t.build(), EFI_LOAD_ERROR);
    EXPECT_NE(t.fw.console_text().find("ERROR: Unable to allocate memory for new device tree.\n"),
              std::string::npos);
    EXPECT_EQ(t.fw.memory().pool_count(), 0u);
    EXPECT_EQ(t.tree, 99u);
  }
}

TEST(TakeOver, StaleKeyIsRetriedOnceWithTheMapReadAgain) {
  tree_fixture t;
  // After the final read the map changes under the stub: one more runtime region appears,
  // and the key the stub holds goes stale.
  after_map_read change(
      t, 2, [&] { t.fw.memory().add_range(map_only(EfiRuntimeServicesData, 0x7f400000, 16, RT)); });
  ASSERT_EQ(t.build(), EFI_SUCCESS);
  EXPECT_EQ(t.fw.call_count("ExitBootServices"), 2u);
  EXPECT_EQ(t.fw.stale_exit_attempts(), 1u);
  EXPECT_TRUE(t.fw.boot_services_exited());
  int len;
  EXPECT_EQ(be32(t.prop("vorel,uefi-mmap-size", &len)), 5 * 40u);
  // Counted from 0 again: three runtime regions, not five.
  EXPECT_EQ(t.virtual_map().map_size, 3 * 40u);
  const EFI_MEMORY_DESCRIPTOR *virt = t.virtual_descs();
  EXPECT_EQ(virt[2].PhysicalStart, 0x7f400000u);
  EXPECT_EQ(virt[2].VirtualStart, 0x20210000u);
  EXPECT_EQ(t.fw.memory().pool_sizes().size(), 2u) << "the retry reads into the same buffer";
}

TEST(TakeOver, SecondRefusalAndOtherRefusalsAreFinal) {
  for (EFI_STATUS first : {EFI_INVALID_PARAMETER, EFI_DEVICE_ERROR}) {
    tree_fixture t;
    t.fw.fail_call("ExitBootServices", 1, first, 2);
    EXPECT_EQ(t.build(), EFI_LOAD_ERROR);
    EXPECT_EQ(t.fw.call_count("ExitBootServices"), first == EFI_INVALID_PARAMETER ? 2u : 1u);
    EXPECT_NE(t.fw.console_text().find("ERROR: Exit boot services failed.\n"), std::string::npos);
    // The tree pages and the runtime buffer are freed; the final map stays.
    EXPECT_EQ(t.fw.memory().page_frees().size(), 1u);
    EXPECT_EQ(t.fw.memory().pool_count(), 1u);
  }
}

// A re-read map without a stride cannot be walked: the exit is refused, nothing loops.
TEST(TakeOver, RetriedMapWithoutStrideIsRefused) {
  tree_fixture t;
  t.fw.fail_call("ExitBootServices", 1, EFI_INVALID_PARAMETER, 2);
  // The third read, the retry's, reports no stride.
  after_map_read change(t, 2, [&] { t.fw.memory().set_descriptor_size(0); });
  EXPECT_EQ(t.build(), EFI_LOAD_ERROR);
  EXPECT_EQ(t.fw.call_count("GetMemoryMap"), 3u);
  EXPECT_EQ(t.fw.call_count("ExitBootServices"), 1u);
  EXPECT_NE(t.fw.console_text().find("ERROR: Exit boot services failed.\n"), std::string::npos);
}

// More runtime regions in the final map than the first map's buffer holds: the exit is
// refused instead of writing past the buffer.
TEST(TakeOver, RuntimeCopiesNeverRunPastTheBuffer) {
  tree_fixture t;
  std::vector<sim::MemoryRange> ranges = {
      sim::arena_range(EfiConventionalMemory, TREE_OFFSET, NEW_TREE_SIZE / 4096, 0)};
  for (int i = 0; i < 23; i++)
    ranges.push_back(map_only(EfiConventionalMemory, 0x40000000 + i * 0x10000, 16, 0));
  t.fw.memory().shape(ranges);
  // By the final read every region but the tree's is a runtime region, and 16 more appear.
  after_map_read change(t, 1, [&] {
    std::vector<sim::MemoryRange> runtime = {ranges[0]};
    for (int i = 0; i < 23; i++)
      runtime.push_back(map_only(EfiConventionalMemory, 0x40000000 + i * 0x10000, 1, RT));
    for (int i = 0; i < 16; i++)
      runtime.push_back(map_only(EfiRuntimeServicesData, 0x7f000000 + i * 0x10000, 1, RT));
    t.fw.memory().shape(runtime);
  });
  EXPECT_EQ(t.build(), EFI_LOAD_ERROR);
  EXPECT_EQ(t.fw.call_count("ExitBootServices"), 0u);
  std::string out = t.fw.console_text();
  EXPECT_NE(out.find("ERROR: Too many runtime regions for the virtual map.\n"), std::string::npos)
      << out;
  EXPECT_NE(out.find("ERROR: Exit boot services failed.\n"), std::string::npos);
  EXPECT_EQ(t.fw.memory().pool_count(), 0u);
}

TEST(RuntimeVirtualMap, PacksRegionsFromTheBase) {
  const UINT64 B = 0x20000000;
  EFI_MEMORY_DESCRIPTOR map[] = {
      region(EfiRuntimeServicesCode, 0x80000000, 512, RT),
      region(EfiConventionalMemory, 0x80200000, 16, 0),
      region(EfiRuntimeServicesData, 0x80301000, 3, RT),
      region(EfiRuntimeServicesCode, 0x80400000, 1024, RT),
      region(EfiRuntimeServicesData, 0x80c10000, 16, RT),
  };
  EFI_MEMORY_DESCRIPTOR out[5];
  UINT32 count = 0;
  opt_novamap = 0;
  identity_runtime_map = 0;
  ASSERT_TRUE(build_runtime_virtual_map(map, sizeof(map), 40, out, &count, sizeof(out)));
  ASSERT_EQ(count, 4u);
  EXPECT_EQ(out[0].VirtualStart, B);
  EXPECT_EQ(out[1].VirtualStart, B + 0x200000 + 0x1000);
  EXPECT_EQ(out[2].VirtualStart, B + 0x400000);
  EXPECT_EQ(out[3].VirtualStart, B + 0x800000);
  EXPECT_EQ(map[1].VirtualStart, 0u) << "not a runtime region";
  // A second pass starts again from the base.
  count = 0;
  ASSERT_TRUE(build_runtime_virtual_map(map, sizeof(map), 40, out, &count, sizeof(out)));
  EXPECT_EQ(out[3].VirtualStart, B + 0x800000);
  // A buffer too small for the copies stops at its end.
  count = 0;
  EXPECT_FALSE(build_runtime_virtual_map(map, sizeof(map), 40, out, &count, 3 * 40 + 39));
  EXPECT_EQ(count, 3u);
}

}  // namespace
