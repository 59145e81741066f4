// request_initrd_from_loader against a simulated LoadFile2 on the initrd media path.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/firmware/sim_firmware.h"
#include "tests/uefi/console_text.h"
#include "tests/firmware/sim_load_file2.h"
#include "uefi/loaders/initrd.h"
#include "uefi/memory/memory_map.h"
#include "uefi/system_table.h"

namespace {

// Runs request_initrd_from_loader on a simulated firmware and checks its status, its two outputs,
// the pages still held and the console text. The fixture points the global system_table_ptr at its
// own firmware, so the code under test calls into that one. A test that wants an initrd constructs
// a sim::InitrdLoader first; the loader is not passed to the request, which finds it through
// firmware calls. Both outputs start as 0xbad, which tells an output left alone from one written
// as 0.
class Initrd : public ::testing::Test {
protected:
  sim::Firmware fw;
  UINTN addr = 0xbad, size = 0xbad;

  Initrd() { system_table_ptr = fw.system_table(); }
  EFI_STATUS request(UINTN hard = 0xffffffff) {
    return request_initrd_from_loader(&fw.loaded_image(), &addr, &size, 0xffffffff, hard);
  }
};

TEST_F(Initrd, MediaPathBytes) {
  // 24 bytes are a 20-byte vendor node (4-byte header and 16-byte GUID) and the 4-byte end node.
  EXPECT_EQ(std::vector<uint8_t>(initrd_media_path, initrd_media_path + 24),
            sim::initrd_media_device_path());
}

TEST_F(Initrd, LoadsIntoPagesAndReportsTheTransferredSize) {
  std::vector<uint8_t> bytes(5000);
  for (size_t i = 0; i < bytes.size(); i++)
    bytes[i] = (uint8_t)i;
  sim::InitrdLoader loader(bytes);
  ASSERT_EQ(request(), EFI_SUCCESS);
  EXPECT_EQ(size, 5000u);
  EXPECT_EQ(memcmp((void *)addr, bytes.data(), 5000), 0);
  // 5000 bytes do not fit one 4096-byte page, so two are held.
  EXPECT_EQ(fw.memory().allocated_page_count(), 2u);
  // The first call passes no buffer and size 0 to learn the size; the second does the transfer.
  ASSERT_EQ(loader.calls().size(), 2u);
  EXPECT_FALSE(loader.calls()[0].had_buffer);
  EXPECT_EQ(loader.calls()[0].size_in, 0u);
  EXPECT_EQ(loader.calls()[0].boot_policy, 0);
  // The remainder after the matched path is its end node.
  EXPECT_EQ(loader.calls()[1].file_path, (std::vector<uint8_t>{0x7f, 0xff, 4, 0}));
  EXPECT_EQ(console_text(fw),
            "EFI stub: Loaded initrd from VOREL_EFI_INITRD_MEDIA_GUID device path\n");
}

struct load_size_row {
  const char *what;
  size_t bytes;    // what the load transfers
  UINTN query;     // what the size query answers (0: the byte count)
  UINTN reported;  // what the load reports (0: the byte count)
  EFI_STATUS result;
  UINT64 pages;  // pages held afterwards
};

// The buffer is sized from the query, the result from the load. A query of 8193 takes three pages,
// and a load of 4000 bytes keeps one and returns two. In the last row the query of 5000 gives two
// pages, 8192 bytes, so a reported 8193 is one byte too many: the load is refused and both pages
// are freed.
TEST_F(Initrd, SizeReportedByTheLoad) {
  const load_size_row rows[] = {
      {"as queried", 5000, 0, 0, EFI_SUCCESS, 2},
      {"fewer bytes in the same pages", 4500, 5000, 0, EFI_SUCCESS, 2},
      {"fewer pages than queried: the rest given back", 4000, 8193, 0, EFI_SUCCESS, 1},
      {"more than the buffer holds", 5000, 0, 8193, EFI_LOAD_ERROR, 0},
  };
  for (const load_size_row &r : rows) {
    sim::InitrdLoader loader(std::vector<uint8_t>(r.bytes, 9));
    loader.set_query_size(r.query);
    loader.set_load_reported_size(r.reported);
    addr = size = 0xbad;
    EXPECT_EQ(request(), r.result) << r.what;
    EXPECT_EQ(fw.memory().allocated_page_count(), r.pages) << r.what;
    if (r.result != EFI_SUCCESS) {
      // A refused load leaves the size output as it was, not at the reported value.
      EXPECT_EQ(size, 0xbadu) << r.what;
      continue;
    }
    EXPECT_EQ(size, r.bytes) << r.what;
    // What a failed hand-over frees: the pages that cover the reported size, all of them.
    free_page_range(size, addr);
    // Zero here proves that the surplus pages went back during the request, since this free covers
    // just the pages of the reported size.
    EXPECT_EQ(fw.memory().allocated_page_count(), 0u) << r.what;
  }
  EXPECT_TRUE(fw.errors().empty());
}

TEST_F(Initrd, StaysBelowTheHardLimit) {
  sim::InitrdLoader loader(std::vector<uint8_t>(3 * 4096, 1));
  UINTN limit = (UINTN)fw.memory().address(0x100000);
  ASSERT_EQ(request(limit), EFI_SUCCESS);
  // The limit is inclusive: it is compared with the last byte of the initrd, not with the address
  // after it.
  EXPECT_LE(addr + size - 1, limit);
}

// A null service injects no firmware failure; such a row gets its outcome from the two loader
// statuses alone.
struct outcome_row {
  const char *what;
  const char *service;
  EFI_STATUS injected;
  EFI_STATUS size_query;
  EFI_STATUS load;
  EFI_STATUS result;
  bool zero_outputs;  // address and size written as 0
};

// Having no initrd is a success with both outputs 0: no handle, no protocol, or no pages below the
// limit. Other failures return an error and leave the outputs alone. EFI_BUFFER_TOO_SMALL is the
// one size-query answer that leads on to a load; even EFI_SUCCESS there becomes EFI_LOAD_ERROR.
TEST_F(Initrd, Outcomes) {
  const outcome_row rows[] = {
      {"no path handle", "LocateDevicePath", EFI_NOT_FOUND, EFI_BUFFER_TOO_SMALL, EFI_SUCCESS,
       EFI_SUCCESS, true},
      {"locate fails otherwise", "LocateDevicePath", EFI_DEVICE_ERROR, EFI_BUFFER_TOO_SMALL,
       EFI_SUCCESS, EFI_DEVICE_ERROR, false},
      {"no protocol", "HandleProtocol", EFI_NOT_FOUND, EFI_BUFFER_TOO_SMALL, EFI_SUCCESS,
       EFI_SUCCESS, true},
      {"protocol fails otherwise", "HandleProtocol", EFI_UNSUPPORTED, EFI_BUFFER_TOO_SMALL,
       EFI_SUCCESS, EFI_UNSUPPORTED, false},
      {"size query succeeds", nullptr, 0, EFI_SUCCESS, EFI_SUCCESS, EFI_LOAD_ERROR, false},
      {"size query fails", nullptr, 0, EFI_DEVICE_ERROR, EFI_SUCCESS, EFI_LOAD_ERROR, false},
      {"no pages below the limit", "AllocatePages", EFI_NOT_FOUND, EFI_BUFFER_TOO_SMALL,
       EFI_SUCCESS, EFI_SUCCESS, true},
      {"out of resources", "AllocatePages", EFI_OUT_OF_RESOURCES, EFI_BUFFER_TOO_SMALL, EFI_SUCCESS,
       EFI_OUT_OF_RESOURCES, false},
      {"load fails", nullptr, 0, EFI_BUFFER_TOO_SMALL, EFI_DEVICE_ERROR, EFI_LOAD_ERROR, false},
  };
  for (const outcome_row &r : rows) {
    sim::InitrdLoader loader(std::vector<uint8_t>(5000, 7));
    loader.set_size_query_status(r.size_query);
    loader.set_load_status(r.load);
    if (r.service)
      fw.fail_call(r.service, 1, r.injected);
    addr = size = 0xbad;
    fw.console().clear();
    EXPECT_EQ(request(), r.result) << r.what;
    EXPECT_EQ(addr, r.zero_outputs ? 0u : 0xbadu) << r.what;
    EXPECT_EQ(size, r.zero_outputs ? 0u : 0xbadu) << r.what;
    EXPECT_EQ(fw.memory().allocated_page_count(), 0u) << r.what;
    // The request prints nothing in these rows, whether it reports absence or an error.
    EXPECT_EQ(console_text(fw), "") << r.what;
  }
  EXPECT_TRUE(fw.errors().empty());
}

TEST_F(Initrd, NoLoaderAtAll) {
  ASSERT_EQ(request(), EFI_SUCCESS);
  EXPECT_EQ(addr, 0u);
  EXPECT_EQ(size, 0u);
}

TEST_F(Initrd, OutputsAreRequired) {
  EXPECT_EQ(request_initrd_from_loader(&fw.loaded_image(), nullptr, &size, 0, 0),
            EFI_INVALID_PARAMETER);
  EXPECT_EQ(request_initrd_from_loader(&fw.loaded_image(), &addr, nullptr, 0, 0),
            EFI_INVALID_PARAMETER);
  // The null checks come before the first firmware call.
  EXPECT_EQ(fw.call_count("LocateDevicePath"), 0u);
}

}  // namespace
