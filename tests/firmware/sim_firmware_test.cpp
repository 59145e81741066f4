// The simulated firmware is what every stub test stands on: check that it keeps the
// contracts the tests rely on.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/firmware/sim_firmware.h"

namespace {

using sim::arena_range;
using sim::Firmware;

constexpr UINT64 kPage = EFI_PAGE_SIZE;

// The shaped order is deliberately not address order: the runtime range sits at arena offset 0 but
// is listed second. The descriptor checks below therefore depend on the map keeping the order
// given to shape().
TEST(SimMemory, MapFollowsAllocationsAndShapedOrder) {
  Firmware fw;
  sim::Memory &m = fw.memory();
  m.shape({arena_range(EfiConventionalMemory, 64 * kPage, 64),
           arena_range(EfiRuntimeServicesData, 0, 16, EFI_MEMORY_RUNTIME | EFI_MEMORY_WB),
           sim::absolute_range(EfiConventionalMemory, 0x100000000ull, 256)});
  m.set_descriptor_size(56);
  EFI_BOOT_SERVICES *bs = fw.boot_services();

  // Page 80 lies 16 pages into the free range that covers pages 64 to 127, so claiming 4 pages
  // splits it into 16 free, 4 allocated and 44 free. Together with the two other ranges that makes
  // five descriptors.
  EFI_PHYSICAL_ADDRESS a = m.address(80 * kPage);
  ASSERT_EQ(bs->AllocatePages(AllocateAddress, EfiLoaderData, 4, &a), EFI_SUCCESS);
  EXPECT_EQ(static_cast<uint8_t *>(m.pointer(a))[0], sim::kFreshFill);

  UINTN size = 0, key = 0, dsize = 0;
  UINT32 ver = 0;
  EXPECT_EQ(bs->GetMemoryMap(&size, nullptr, &key, &dsize, &ver), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 5u * 56);  // free, allocated, free, runtime, absolute
  EXPECT_EQ(dsize, 56u);
  // The buffer comes from the host heap, not from AllocatePool or AllocatePages, so obtaining it
  // cannot alter the simulated map between the size query and the real call.
  std::vector<uint8_t> buf(size);
  ASSERT_EQ(bs->GetMemoryMap(&size, reinterpret_cast<EFI_MEMORY_DESCRIPTOR *>(buf.data()), &key,
                             &dsize, &ver),
            EFI_SUCCESS);
  // Descriptors must be stepped by the reported stride of 56 bytes. Ordinary array indexing would
  // step by the size of the structure and read the wrong bytes from the second entry on.
  auto desc = [&](int i) { return reinterpret_cast<EFI_MEMORY_DESCRIPTOR *>(&buf[i * 56]); };
  EXPECT_EQ(desc(0)->Type, (UINT32)EfiConventionalMemory);
  EXPECT_EQ(desc(0)->NumberOfPages, 16u);
  EXPECT_EQ(desc(1)->Type, (UINT32)EfiLoaderData);
  EXPECT_EQ(desc(1)->PhysicalStart, a);
  EXPECT_EQ(desc(2)->NumberOfPages, 44u);
  EXPECT_EQ(desc(3)->Type, (UINT32)EfiRuntimeServicesData);
  EXPECT_EQ(desc(3)->Attribute, EFI_MEMORY_RUNTIME | EFI_MEMORY_WB);
  EXPECT_EQ(desc(4)->PhysicalStart, 0x100000000ull);
  EXPECT_EQ(key, m.map_key());

  // Partial free, poisoned; freeing it again is refused.
  ASSERT_EQ(bs->FreePages(a + kPage, 2), EFI_SUCCESS);
  EXPECT_EQ(static_cast<uint8_t *>(m.pointer(a + kPage))[0], sim::kFreedFill);
  // Freeing the middle two of four pages leaves pages 80 and 83 held, which are not adjacent and
  // so count as two runs of one page each.
  ASSERT_EQ(m.allocated_pages().size(), 2u);
  EXPECT_EQ(m.allocated_page_count(), 2u);
  EXPECT_NE(key, m.map_key());
  // A refused free also leaves an entry in errors(), which is why the next check expects exactly
  // one.
  EXPECT_EQ(bs->FreePages(a + kPage, 1), EFI_NOT_FOUND);
  EXPECT_EQ(fw.errors().size(), 1u);
  // Runtime data and absolute ranges are never handed out.
  EFI_PHYSICAL_ADDRESS r = m.address(0);
  EXPECT_EQ(bs->AllocatePages(AllocateAddress, EfiLoaderData, 1, &r), EFI_NOT_FOUND);
}

// Map-only claims: AllocateAddress inside an absolute conventional range when asked for,
// never twice, given back by FreePages; every call is in the logs.
TEST(SimMemory, AbsoluteClaimsAndCallLogs) {
  Firmware fw;
  sim::Memory &m = fw.memory();
  m.shape({sim::absolute_range(EfiConventionalMemory, 0x40000000, 16),
           sim::absolute_range(EfiRuntimeServicesData, 0x50000000, 16)});
  EFI_BOOT_SERVICES *bs = fw.boot_services();
  EFI_PHYSICAL_ADDRESS a = 0x40002000;
  // Claims in absolute ranges are off by default, so the same request that succeeds after
  // set_absolute_claims(true) is refused here.
  EXPECT_EQ(bs->AllocatePages(AllocateAddress, EfiLoaderData, 2, &a), EFI_NOT_FOUND);
  m.set_absolute_claims(true);
  EXPECT_EQ(bs->AllocatePages(AllocateAddress, EfiLoaderData, 2, &a), EFI_SUCCESS);
  // The claim above took 0x40002000 and 0x40003000, so this address is its second page and the
  // overlap must be refused.
  EFI_PHYSICAL_ADDRESS b = 0x40003000;
  EXPECT_EQ(bs->AllocatePages(AllocateAddress, EfiLoaderData, 1, &b), EFI_NOT_FOUND);
  // The range has 16 pages and ends at 0x40010000. Its last page starts at 0x4000f000, so the
  // first page of this request fits and the second does not.
  EFI_PHYSICAL_ADDRESS c = 0x4000f000;
  EXPECT_EQ(bs->AllocatePages(AllocateAddress, EfiLoaderData, 2, &c), EFI_NOT_FOUND)
      << "past the range";
  EFI_PHYSICAL_ADDRESS d = 0x50000000;
  EXPECT_EQ(bs->AllocatePages(AllocateAddress, EfiLoaderData, 1, &d), EFI_NOT_FOUND)
      << "not conventional";
  // Only the second page of the two-page claim is given back, which shows that a claim can be
  // released page by page. A later claim of that page then succeeds.
  EXPECT_EQ(bs->FreePages(0x40003000, 1), EFI_SUCCESS);
  EXPECT_EQ(bs->FreePages(0x40003000, 1), EFI_NOT_FOUND);
  EXPECT_EQ(bs->AllocatePages(AllocateAddress, EfiLoaderData, 1, &b), EFI_SUCCESS);
  // Four refused and two successful allocations make six log entries. Index 3 is the two-page
  // request that ran past the range, so the log holds refused calls with the address that was
  // passed in.
  ASSERT_EQ(m.page_allocations().size(), 6u);
  EXPECT_EQ(m.page_allocations()[3].address, 0x4000f000u);
  EXPECT_EQ(m.page_allocations()[3].pages, 2u);
  ASSERT_EQ(m.page_frees().size(), 2u);
  EXPECT_EQ(m.page_frees()[0].address, 0x40003000u);

  // The map changes under the caller; a stride of 0 with EFI_BUFFER_TOO_SMALL on request.
  UINTN key = m.map_key();
  m.add_range(sim::absolute_range(EfiRuntimeServicesData, 0x60000000, 1));
  EXPECT_NE(m.map_key(), key);
  // Two shaped ranges plus the added one. The claimed pages do not split the conventional range in
  // the map, unlike allocations in the arena.
  EXPECT_EQ(m.map().size(), 3u);
  m.set_zero_stride_when_too_small(true);
  // The stride starts at 99 so that the 0 expected below can only come from the service writing
  // it.
  UINTN size = 0, dsize = 99;
  UINT32 ver = 0;
  EXPECT_EQ(bs->GetMemoryMap(&size, nullptr, &key, &dsize, &ver), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(dsize, 0u);
  void *pool;
  ASSERT_EQ(bs->AllocatePool(EfiLoaderData, 24, &pool), EFI_SUCCESS);
  EXPECT_EQ(m.pool_sizes(), std::vector<UINTN>{24});
  bs->FreePool(pool);
}

TEST(SimMemory, AnyAndMaxAddressPlacement) {
  Firmware fw;
  sim::Memory &m = fw.memory();
  m.shape({arena_range(EfiConventionalMemory, 0, 256)});
  EFI_BOOT_SERVICES *bs = fw.boot_services();
  EFI_PHYSICAL_ADDRESS a = 0;
  ASSERT_EQ(bs->AllocatePages(AllocateAnyPages, EfiLoaderData, 16, &a), EFI_SUCCESS);
  // With 256 free pages, a top-down request for 16 takes the last ones, starting at page 256 - 16
  // = 240.
  EXPECT_EQ(a, m.address(240 * kPage));  // top-down
  // For AllocateMaxAddress the variable carries the limit in and the result out. The limit is the
  // last byte that may be used, here the final byte of page 99, so ten pages fill 90 to 99
  // exactly.
  EFI_PHYSICAL_ADDRESS b = m.address(100 * kPage) - 1;
  ASSERT_EQ(bs->AllocatePages(AllocateMaxAddress, EfiLoaderData, 10, &b), EFI_SUCCESS);
  EXPECT_EQ(b, m.address(90 * kPage));  // ends at the limit
  m.set_top_down(false);
  EFI_PHYSICAL_ADDRESS c = 0;
  ASSERT_EQ(bs->AllocatePages(AllocateAnyPages, EfiLoaderData, 1, &c), EFI_SUCCESS);
  EXPECT_EQ(c, m.address(0));
  EFI_PHYSICAL_ADDRESS d = 0;
  // 300 pages exceed the whole 256-page range, so this fails whatever is already allocated.
  EXPECT_EQ(bs->AllocatePages(AllocateAnyPages, EfiLoaderData, 300, &d), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(bs->AllocatePages(AllocateAnyPages, EfiConventionalMemory, 1, &d),
            EFI_INVALID_PARAMETER);
  // Addresses are usable host memory below 4 GiB.
  EXPECT_LT(a + 16 * kPage, 0x100000000ull);
  // Writing through the pointer proves that the allocated pages are backed by host memory over
  // their full length.
  memset(m.pointer(a), 0, 16 * kPage);
}

TEST(SimMemory, PoolIsTrackedAndPoisoned) {
  Firmware fw;
  EFI_BOOT_SERVICES *bs = fw.boot_services();
  void *p = nullptr, *q = nullptr;
  ASSERT_EQ(bs->AllocatePool(EfiLoaderData, 10, &p), EFI_SUCCESS);
  // A request for zero bytes still succeeds and yields a tracked block, which find_pool() can look
  // up and pool_count() includes.
  ASSERT_EQ(bs->AllocatePool(EfiACPIReclaimMemory, 0, &q), EFI_SUCCESS);
  EXPECT_EQ(static_cast<uint8_t *>(p)[9], sim::kFreshFill);
  ASSERT_EQ(fw.memory().pool_count(), 2u);
  EXPECT_EQ(fw.memory().find_pool(q)->type, (UINT32)EfiACPIReclaimMemory);
  EXPECT_EQ(bs->FreePool(p), EFI_SUCCESS);
  EXPECT_EQ(fw.memory().pool_count(), 1u);
  // The second free of the same pointer is rejected and recorded as an error, rather than reaching
  // the host heap.
  EXPECT_EQ(bs->FreePool(p), EFI_INVALID_PARAMETER);
  ASSERT_EQ(fw.errors().size(), 1u);
  EXPECT_EQ(bs->AllocatePool(EfiConventionalMemory, 4, &p), EFI_INVALID_PARAMETER);
}

TEST(SimFaults, NthCallFailsThenServiceRecovers) {
  Firmware fw;
  EFI_BOOT_SERVICES *bs = fw.boot_services();
  void *p;
  // The count is relative to this call, so the first allocation succeeds, the second fails and the
  // third succeeds again.
  fw.fail_call("AllocatePool", 2, EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(bs->AllocatePool(EfiLoaderData, 8, &p), EFI_SUCCESS);
  EXPECT_EQ(bs->AllocatePool(EfiLoaderData, 8, &p), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(bs->AllocatePool(EfiLoaderData, 8, &p), EFI_SUCCESS);
  // The failed call is counted as a call but allocates nothing, hence three calls and two live
  // blocks.
  EXPECT_EQ(fw.call_count("AllocatePool"), 3u);
  EXPECT_EQ(fw.memory().pool_count(), 2u);
  fw.fail_call("ConOut.OutputString", 1, EFI_DEVICE_ERROR, 2);
  CHAR16 text[] = u"x";
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *out = fw.system_table()->ConOut;
  EXPECT_EQ(out->OutputString(out, text), EFI_DEVICE_ERROR);
  EXPECT_EQ(out->OutputString(out, text), EFI_DEVICE_ERROR);
  EXPECT_EQ(out->OutputString(out, text), EFI_SUCCESS);
  // Three calls were made but a single character is captured, because the two injected failures
  // return before anything is printed.
  EXPECT_EQ(fw.console().output(), u"x");
}

TEST(SimEvents, TimerAndKeyOnVirtualClock) {
  Firmware fw;
  EFI_BOOT_SERVICES *bs = fw.boot_services();
  EFI_SIMPLE_TEXT_INPUT_PROTOCOL *in = fw.system_table()->ConIn;
  EFI_EVENT timer;
  ASSERT_EQ(bs->CreateEvent(EVT_TIMER, 0, nullptr, nullptr, &timer), EFI_SUCCESS);
  ASSERT_EQ(bs->SetTimer(timer, TimerRelative, 1000), EFI_SUCCESS);
  EFI_EVENT both[2] = {in->WaitForKey, timer};
  // The value 9 is not a valid index for two events, so a wait that failed to write its result
  // would be noticed.
  UINTN index = 9;
  ASSERT_EQ(bs->WaitForEvent(2, both, &index), EFI_SUCCESS);
  EXPECT_EQ(index, 1u);
  // The wait moves the virtual clock straight to the timer's due time, so no real time needs to
  // pass.
  EXPECT_EQ(fw.events().now(), 1000u);

  // The key's time is a point on the virtual clock, not a delay. The clock stands at 1000, so the
  // key arrives at 1500 while the timer set next is due at 2000, and the key wins.
  fw.console().queue_key(0, u'y', 1500);
  ASSERT_EQ(bs->SetTimer(timer, TimerRelative, 1000), EFI_SUCCESS);
  EFI_INPUT_KEY key{};
  // Polling does not advance the clock, so the queued key is not visible until the wait below has
  // moved time to 1500.
  EXPECT_EQ(in->ReadKeyStroke(in, &key), EFI_NOT_READY);
  ASSERT_EQ(bs->WaitForEvent(2, both, &index), EFI_SUCCESS);
  EXPECT_EQ(index, 0u);
  EXPECT_EQ(fw.events().now(), 1500u);
  EXPECT_EQ(in->ReadKeyStroke(in, &key), EFI_SUCCESS);
  EXPECT_EQ(key.UnicodeChar, u'y');
  // The one open event is the timer; the console's WaitForKey event is not counted as something
  // the program must close.
  EXPECT_EQ(fw.events().open_count(), 1u);
  EXPECT_EQ(bs->CloseEvent(timer), EFI_SUCCESS);
  EXPECT_EQ(fw.events().open_count(), 0u);
  // Nothing can ever arrive: the firmware says so instead of hanging.
  EFI_EVENT key_only[1] = {in->WaitForKey};
  EXPECT_EQ(bs->WaitForEvent(1, key_only, &index), EFI_DEVICE_ERROR);
  EXPECT_EQ(fw.errors().size(), 1u);
}

TEST(SimBoot, ExitNeedsCurrentKeyAndEndsBootServices) {
  Firmware fw;
  EFI_BOOT_SERVICES *bs = fw.boot_services();
  UINTN key = fw.memory().map_key();
  // Changing the key by hand stands in for a map change between GetMemoryMap and ExitBootServices,
  // making the saved key stale.
  fw.memory().change_map_key();
  EXPECT_EQ(bs->ExitBootServices(fw.image_handle(), key), EFI_INVALID_PARAMETER);
  EXPECT_EQ(fw.stale_exit_attempts(), 1u);
  // A stale attempt leaves boot services running, so a retry with the current key can succeed.
  EXPECT_EQ(bs->ExitBootServices(fw.image_handle(), fw.memory().map_key()), EFI_SUCCESS);
  void *p;
  EXPECT_EQ(bs->AllocatePool(EfiLoaderData, 1, &p), EFI_UNSUPPORTED);
  // The single error is the pool call made after the exit. The stale key is counted by
  // stale_exit_attempts() and is not treated as misuse.
  EXPECT_EQ(fw.errors().size(), 1u);
  EFI_MEMORY_DESCRIPTOR d[1] = {};
  // Runtime services remain callable after the exit, because their entry check does not refuse
  // them at that point.
  EXPECT_EQ(fw.runtime_services()->SetVirtualAddressMap(40, 40, 1, d), EFI_SUCCESS);
  EXPECT_EQ(fw.virtual_map_calls().size(), 1u);
}

TEST(SimTables, ConfigTablesVariablesAndImage) {
  Firmware fw;
  EFI_SYSTEM_TABLE *st = fw.system_table();
  EFI_GUID g = DEVICE_TREE_CONFIG_TABLE_GUID;
  int dummy;
  ASSERT_EQ(st->BootServices->InstallConfigurationTable(&g, &dummy), EFI_SUCCESS);
  // This must stop the test on failure, since the next line reads entry 0 of the table.
  ASSERT_EQ(st->NumberOfTableEntries, 1u);
  EXPECT_EQ(st->ConfigurationTable[0].VendorTable, &dummy);
  // Installing a null table under an existing GUID removes the entry, which brings the count back
  // to 0.
  ASSERT_EQ(st->BootServices->InstallConfigurationTable(&g, nullptr), EFI_SUCCESS);
  EXPECT_EQ(st->NumberOfTableEntries, 0u);

  EFI_GUID gv = EFI_GLOBAL_VARIABLE;
  fw.variables().set(u"SecureBoot", gv, EFI_VARIABLE_BOOTSERVICE_ACCESS, {1});
  UINT8 v = 0;
  UINTN size = 1;
  UINT32 attr = 0;
  CHAR16 name[] = u"SecureBoot";
  EXPECT_EQ(st->RuntimeServices->GetVariable(name, &gv, &attr, &size, &v), EFI_SUCCESS);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(attr, EFI_VARIABLE_BOOTSERVICE_ACCESS);
  // The variable holds one byte, so a buffer size of 0 must be reported as too small.
  size = 0;
  EXPECT_EQ(st->RuntimeServices->GetVariable(name, &gv, &attr, &size, &v), EFI_BUFFER_TOO_SMALL);

  EFI_GUID li = EFI_LOADED_IMAGE_PROTOCOL_GUID;
  void *iface = nullptr;
  fw.set_load_options(u"quiet");
  ASSERT_EQ(st->BootServices->HandleProtocol(fw.image_handle(), &li, &iface), EFI_SUCCESS);
  auto *image = static_cast<EFI_LOADED_IMAGE_PROTOCOL *>(iface);
  // Five UTF-16 units of two bytes each give 10, with no terminator included.
  EXPECT_EQ(image->LoadOptionsSize, 10u);
  EXPECT_EQ(memcmp(image->LoadOptions, u"quiet", 10), 0);
}

TEST(SimHandles, LocateDevicePathTakesLongestPrefix) {
  Firmware fw;
  // Vendor media node + end node, as the stub's initrd path.
  uint8_t path[24] = {4, 3, 20, 0};
  // Bytes 20 to 23 form the end node: type 0x7f, subtype 0xff and a little-endian length of 4. The
  // vendor node before it spans 20 bytes.
  path[20] = 0x7f;
  path[21] = 0xff;
  path[22] = 4;
  EFI_GUID lf2 = EFI_LOAD_FILE2_PROTOCOL_GUID, dp = EFI_DEVICE_PATH_PROTOCOL_GUID;
  int proto;
  EFI_HANDLE h = nullptr;
  // The null handle makes the first install create one; the second install adds the device path to
  // that same handle. LocateDevicePath needs both protocols on one handle to match.
  ASSERT_EQ(fw.handles().install(&h, lf2, &proto), EFI_SUCCESS);
  ASSERT_EQ(fw.handles().install(&h, dp, path), EFI_SUCCESS);
  uint8_t other[24];
  memcpy(other, path, 24);
  // Byte 4 is the first after the node header, so the type, subtype and length still agree and
  // only the GUID differs.
  other[4] = 1;  // another vendor GUID
  EFI_DEVICE_PATH_PROTOCOL *p = reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL *>(other);
  EFI_HANDLE found = nullptr;
  EXPECT_EQ(fw.boot_services()->LocateDevicePath(&lf2, &p, &found), EFI_NOT_FOUND);
  uint8_t same[24];
  // The lookup is given a separate copy, so a match must come from comparing bytes and not from
  // comparing pointers.
  memcpy(same, path, 24);
  p = reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL *>(same);
  ASSERT_EQ(fw.boot_services()->LocateDevicePath(&lf2, &p, &found), EFI_SUCCESS);
  EXPECT_EQ(found, h);
  // On success the caller's path pointer is advanced past the matched part, here the 20-byte
  // vendor node, within the caller's own buffer.
  EXPECT_EQ(reinterpret_cast<uint8_t *>(p), same + 20);  // at the end node
}

}  // namespace
