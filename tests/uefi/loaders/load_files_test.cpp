// load_files_from_option against a simulated volume: buffers, growth and every failure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/firmware/sim_files.h"
#include "tests/firmware/sim_firmware.h"
#include "tests/uefi/console_text.h"
#include "uefi/loaders/load_files.h"
#include "uefi/memory/memory_map.h"
#include "uefi/system_table.h"

namespace {

// Puts files on a simulated volume, names them in "dtb=" load options and checks what
// load_files_from_option leaves in memory, on the console and in its outputs. The fixture sends
// the code under test to its own firmware through system_table_ptr, and load() sets the options
// before each call. Successful loads are compared byte for byte with seeded patterns, so that
// joined files can be told apart. Failing loads are followed by expect_nothing_left(), which
// relies on both outputs having been 0xbad before the call. Tests that load repeatedly must free
// the pages of a success themselves, or later page counts include them.
std::vector<uint8_t> pattern(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; i++)
    v[i] = (uint8_t)(seed + i * 7);
  return v;
}

class LoadFiles : public ::testing::Test {
protected:
  sim::Firmware fw;
  sim::Volume volume;
  UINTN addr = 0xbad, size = 0xbad;

  LoadFiles() { system_table_ptr = fw.system_table(); }

  EFI_STATUS load(const std::u16string &options, UINTN soft = 0xffffffff, UINTN hard = 0xffffffff) {
    fw.set_load_options(options);
    // The 8 is the option's length in bytes: four UTF-16 units without the terminator.
    return load_files_from_option(&fw.loaded_image(), u"dtb=", 8, soft, hard, &addr, &size);
  }
  // Copies straight from the loaded pages, so it may be called only after a successful load and
  // before free_page_range.
  std::vector<uint8_t> loaded() const {
    const uint8_t *p = (const uint8_t *)addr;
    return std::vector<uint8_t>(p, p + size);
  }
  // For failed loads only: pages and file handles are released and the outputs still hold 0xbad. A
  // success writes the outputs, if only with 0.
  void expect_nothing_left() {
    EXPECT_EQ(fw.memory().allocated_page_count(), 0u);
    EXPECT_EQ(volume.open_count(), 0);
    EXPECT_EQ(addr, 0xbadu);
    EXPECT_EQ(size, 0xbadu);
    EXPECT_TRUE(fw.errors().empty());
  }
};

TEST_F(LoadFiles, NoOptionOpensNothing) {
  ASSERT_EQ(load(u"console=ttyAMA0"), EFI_SUCCESS);
  EXPECT_EQ(addr, 0u);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(volume.volume_opens(), 0u);
  EXPECT_EQ(fw.memory().allocated_page_count(), 0u);
}

TEST_F(LoadFiles, NullOptionsWithASizeHoldNoOption) {
  // Set directly, because load() would replace the options with a real string. The size of 16
  // claims eight units behind a null pointer, which must not be read.
  fw.loaded_image().LoadOptions = nullptr;
  fw.loaded_image().LoadOptionsSize = 16;
  ASSERT_EQ(
      load_files_from_option(&fw.loaded_image(), u"dtb=", 8, 0xffffffff, 0xffffffff, &addr, &size),
      EFI_SUCCESS);
  EXPECT_EQ(addr, 0u);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(volume.volume_opens(), 0u);
}

TEST_F(LoadFiles, OutputsAreRequired) {
  fw.set_load_options(u"dtb=a");
  EXPECT_EQ(load_files_from_option(&fw.loaded_image(), u"dtb=", 8, 0, 0, nullptr, &size),
            EFI_INVALID_PARAMETER);
  EXPECT_EQ(load_files_from_option(&fw.loaded_image(), u"dtb=", 8, 0, 0, &addr, nullptr),
            EFI_INVALID_PARAMETER);
  // Bad arguments are refused before the file system is looked up, although the options do name a
  // file.
  EXPECT_EQ(fw.call_count("HandleProtocol"), 0u);
}

TEST_F(LoadFiles, TwoFilesAreJoinedWithNothingBetween) {
  auto a = pattern(100, 1), b = pattern(4000, 9);
  volume.add_file(u"dir\\a.dtb", a);
  volume.add_file(u"b.dtb", b);
  // Reads of at most 512 bytes make the loader loop: the 4000-byte file needs at least eight of
  // them.
  volume.set_read_chunk(512);
  ASSERT_EQ(load(u"x dtb=/dir/a.dtb dtb=\\b.dtb"), EFI_SUCCESS);
  std::vector<uint8_t> want = a;
  want.insert(want.end(), b.begin(), b.end());
  EXPECT_EQ(size, 4100u);
  EXPECT_EQ(loaded(), want);
  EXPECT_EQ(fw.memory().allocated_page_count(), 2u);
  EXPECT_EQ(volume.open_count(), 0);
  // One volume open serves both files.
  EXPECT_EQ(volume.volume_opens(), 1u);
}

// The running totals are 5000, 8000, 8192 and 8193 bytes. The first three fit two pages, 8192
// being an exact fit, and the last byte forces a third page and a second allocation. Each pass
// loads the whole list again from the first file, so the allocation counts are per load, not per
// added file.
TEST_F(LoadFiles, GrowthAllocatesOnlyWhenThePageCountGrows) {
  struct step {
    size_t bytes;
    UINT64 pages_after;
    unsigned allocations_after;
  } steps[] = {{5000, 2, 1}, {3000, 2, 1}, {192, 2, 1}, {1, 3, 2}};
  std::u16string options;
  std::vector<uint8_t> want;
  for (size_t i = 0; i < 4; i++) {
    std::u16string name = u"f" + std::u16string(1, (char16_t)(u'0' + i));
    auto bytes = pattern(steps[i].bytes, (uint8_t)(i * 50));
    volume.add_file(name, bytes);
    // The trailing space ends the name, so the next "dtb=" is not taken as part of it.
    options += u"dtb=" + name + u" ";
    want.insert(want.end(), bytes.begin(), bytes.end());
    addr = size = 0xbad;
    fw.clear_call_log();
    unsigned before = fw.call_count("AllocatePages");
    ASSERT_EQ(load(options), EFI_SUCCESS);
    EXPECT_EQ(fw.memory().allocated_page_count(), steps[i].pages_after) << i;
    EXPECT_EQ(fw.call_count("AllocatePages") - before, steps[i].allocations_after) << i;
    EXPECT_EQ(loaded(), want) << i;
    // Without this the next pass would count these pages as well.
    free_page_range(size, addr);
  }
  EXPECT_TRUE(fw.errors().empty());
}

TEST_F(LoadFiles, EmptyFileAllocatesNothing) {
  volume.add_file(u"empty", {});
  ASSERT_EQ(load(u"dtb=empty"), EFI_SUCCESS);
  EXPECT_EQ(addr, 0u);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(fw.call_count("AllocatePages"), 0u);
  EXPECT_EQ(volume.open_count(), 0);
}

// The first failure, EFI_OUT_OF_RESOURCES, leads to a second attempt under the hard limit, hence
// two calls. A different status is returned at once with the error message.
TEST_F(LoadFiles, SoftLimitFallsBackToHardOnlyWhenOutOfResources) {
  volume.add_file(u"a", pattern(10, 0));
  fw.fail_call("AllocatePages", 1, EFI_OUT_OF_RESOURCES);
  ASSERT_EQ(load(u"dtb=a", 0x1000, 0xffffffff), EFI_SUCCESS);
  EXPECT_EQ(fw.call_count("AllocatePages"), 2u);

  free_page_range(size, addr);
  addr = size = 0xbad;
  // The count starts at fail_call: AllocatePages has already run twice here, yet 1 means the next
  // call.
  fw.fail_call("AllocatePages", 1, EFI_INVALID_PARAMETER);
  EXPECT_EQ(load(u"dtb=a", 0x1000, 0xffffffff), EFI_INVALID_PARAMETER);
  EXPECT_NE(console_text(fw).find("ERROR: Failed to allocate memory for files\n"),
            std::string::npos);
  expect_nothing_left();
}

struct failure_row {
  const char *what;
  const char *service;
  unsigned nth;
  const char *message;
};

// Rows with nth 2 fail on the second file, when the first already holds a page that has to be
// released. One 3000-byte file fits a page and two need 6000 bytes, so the second file does cause
// a second AllocatePages. EFI_DEVICE_ERROR also avoids the retry under the hard limit, which would
// add a call and a success.
TEST_F(LoadFiles, FailuresReleaseEverything) {
  const failure_row rows[] = {
      {"protocol", "HandleProtocol", 1, "ERROR: Failed to handle fs_proto\n"},
      {"volume", "SimpleFileSystem.OpenVolume", 1, "ERROR: Failed to open volume\n"},
      {"second open", "File.Open", 2, "ERROR: Failed to open file: two.dtb\n"},
      {"second info", "File.GetInfo", 2, "ERROR: Failed to get file info\n"},
      {"second allocation", "AllocatePages", 2, "ERROR: Failed to allocate memory for files\n"},
      {"second read", "File.Read", 2, "ERROR: Failed to read file\n"},
  };
  volume.add_file(u"one.dtb", pattern(3000, 1));
  volume.add_file(u"two.dtb", pattern(3000, 2));
  for (const failure_row &r : rows) {
    fw.console().clear();
    addr = size = 0xbad;
    fw.fail_call(r.service, r.nth, EFI_DEVICE_ERROR);
    EXPECT_EQ(load(u"dtb=one.dtb dtb=two.dtb"), EFI_DEVICE_ERROR) << r.what;
    EXPECT_EQ(console_text(fw), std::string("EFI stub: ") + r.message) << r.what;
    expect_nothing_left();
  }
}

// Files the volume describes wrongly or not at all: the status, the message, nothing held.
// The rows' files have names of their own, so they share the volume.
struct bad_file_row {
  const char *what;
  // Runs just before the load and adds the row's files to the shared volume.
  void (*arrange)(sim::Volume &);
  const char16_t *options;
  EFI_STATUS status;
  const char *message;
};

TEST_F(LoadFiles, BadFilesReleaseEverything) {
  const bad_file_row rows[] = {
      {"a missing file is named in the message", [](sim::Volume &) {}, u"dtb=//boot/none.dtb",
       EFI_NOT_FOUND, "ERROR: Failed to open file: boot\\none.dtb\n"},
      {"a file ending before its size is a read failure",
       [](sim::Volume &v) {
         v.add_file(u"short", pattern(100, 3));
         // The file runs out after 100 of the 6000 bytes promised, and a short file must not pass
         // as loaded.
         v.set_reported_size(u"short", 6000);
       },
       u"dtb=short", EFI_END_OF_FILE, "ERROR: Failed to read file\n"},
      {"sizes that would wrap are refused",
       [](sim::Volume &v) {
         v.add_file(u"a", pattern(5000, 3));
         v.add_file(u"huge", pattern(1, 3));
         // In 32 bits 5000 + 0xfffff000 wraps to 904, which would seem to fit the two pages
         // already held for the first file.
         v.set_reported_size(u"huge", 0xfffff000u);
       },
       u"dtb=a dtb=huge", EFI_OUT_OF_RESOURCES, "ERROR: Failed to allocate memory for files\n"},
  };
  for (const bad_file_row &r : rows) {
    fw.console().clear();
    addr = size = 0xbad;
    r.arrange(volume);
    EXPECT_EQ(load(r.options), r.status) << r.what;
    EXPECT_EQ(console_text(fw), std::string("EFI stub: ") + r.message) << r.what;
    expect_nothing_left();
  }
}

TEST_F(LoadFiles, ReadReportingMoreThanAskedIsAReadFailure) {
  // GetInfo says 100 bytes, the file holds 4000, and Read claims 50 bytes more than it
  // wrote: the stub must not ask for the rest of the file behind its 100-byte place.
  volume.add_file(u"a", pattern(4000, 3));
  volume.set_reported_size(u"a", 100);
  volume.set_read_overstatement(50);
  EXPECT_EQ(load(u"dtb=a"), EFI_BAD_BUFFER_SIZE);
  EXPECT_EQ(console_text(fw), "EFI stub: ERROR: Failed to read file\n");
  expect_nothing_left();
  ASSERT_FALSE(volume.reads().empty());
  const uint8_t *place = volume.reads()[0].buffer;
  // Each request must fit what is left of the 100 bytes: one that starts at offset 60 may ask for
  // at most 40. A start at offset 100 passes only with size 0.
  for (const sim::Volume::ReadRequest &r : volume.reads()) {
    ASSERT_GE(r.buffer, place);
    ASSERT_LE(r.buffer, place + 100);
    EXPECT_LE(r.size, (UINTN)(place + 100 - r.buffer));
  }
}

}  // namespace
