// The display step against simulated adapters: adapter choice, mode choice, the listing and
// the display record's bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "tests/firmware/sim_firmware.h"
#include "tests/uefi/console_text.h"
#include "tests/firmware/sim_graphics.h"
#include "uefi/display/display_info.h"
#include "uefi/cmdline/video_request.h"
#include "uefi/system_table.h"

namespace {

using Mode = sim::GraphicsAdapter::Mode;
// Runs the display step on simulated graphics adapters and checks which adapter and mode it picks,
// what it prints and what it writes into the display record. Each run follows one order: point
// system_table_ptr at a firmware, reset video_request, add adapters, ask LocateHandle for the
// buffer size, create the record, then let prepare_frame_buffer choose and fill it in. The first
// two are globals that outlive a test, so they are set again for each new firmware. Pool counts
// and the configuration table list show afterwards whether anything leaked.
const EFI_GUID gop_guid = EFI_GRAPHICS_OUTPUT_PROTOCOL_GUID;
const EFI_GUID display_guid = DISPLAY_INFO_CONFIG_TABLE_GUID;

class FrameBuffer : public ::testing::Test {
protected:
  // Declared before the adapters, so it is built first and destroyed after them.
  sim::Firmware fw;
  std::vector<std::unique_ptr<sim::GraphicsAdapter>> adapters;

  FrameBuffer() {
    system_table_ptr = fw.system_table();
    // parse_video_request adds to what is already stored, so a request from an earlier test would
    // otherwise leak into this one.
    video_request = {};
  }
  // The reference stays valid when more adapters are added, because the vector holds pointers and
  // moves only those when it grows.
  sim::GraphicsAdapter &add(const std::vector<Mode> &modes, UINT32 cur, bool con_out,
                            UINT64 fb = 0x80000000) {
    adapters.push_back(std::make_unique<sim::GraphicsAdapter>(modes, cur, fb, con_out));
    return *adapters.back();
  }
  // Offers a buffer of size 0, so that LocateHandle fails with EFI_BUFFER_TOO_SMALL and reports
  // the bytes needed. At least one adapter must have been added, or the status check fails.
  UINTN probe() {
    UINTN size = 0;
    EXPECT_EQ(fw.boot_services()->LocateHandle(ByProtocol, &gop_guid, nullptr, &size, nullptr),
              EFI_BUFFER_TOO_SMALL);
    return size;
  }
  // Runs the display step as the boot sequence does; the record, or null.
  display_info_record *run(const char *request = nullptr) {
    if (request)
      parse_video_request(request);
    display_info_record *r = create_display_info_table();
    if (!r)
      return nullptr;
    // A null result leaves nothing for the caller to release, since the record is dropped here; on
    // success it stays installed and allocated.
    if (prepare_frame_buffer(r, &gop_guid, probe()) != EFI_SUCCESS) {
      drop_display_info_table(r);
      return nullptr;
    }
    return r;
  }
  size_t pool_before = 0;
  std::string out() { return console_text(fw); }
};

struct adapter_row {
  const char *what;
  std::vector<std::pair<UINT32, bool>> adapters;  // current format, console-out
  // Index into adapters; a negative value means that prepare_frame_buffer must report
  // EFI_NOT_FOUND.
  int chosen;                                     // -1: none
};

TEST(FrameBufferRows, AdapterChoice) {
  const adapter_row rows[] = {
      {"second carries console-out", {{0, false}, {1, true}}, 1},
      {"none carries it: first usable", {{3, false}, {1, false}, {0, false}}, 1},
      {"blt-only never chosen", {{3, true}, {0, false}}, 1},
      {"only blt-only", {{3, true}}, -1},
      {"first of two with console-out", {{0, true}, {0, true}}, 0},
  };
  for (const adapter_row &r : rows) {
    sim::Firmware f;
    system_table_ptr = f.system_table();
    video_request = {};
    std::vector<std::unique_ptr<sim::GraphicsAdapter>> list;
    for (size_t i = 0; i < r.adapters.size(); i++) {
      // The width encodes the adapter's index: 640 for the first, 648 for the second, 656 for the
      // third. The width in the record therefore tells which one was chosen.
      Mode m = {640u + 8 * (UINT32)i, 480, r.adapters[i].first, {}, 640u + 8 * (UINT32)i};
      list.push_back(std::make_unique<sim::GraphicsAdapter>(std::vector<Mode>{m}, 0, 0x80000000,
                                                            r.adapters[i].second));
    }
    UINTN size = 0;
    f.boot_services()->LocateHandle(ByProtocol, &gop_guid, nullptr, &size, nullptr);
    display_info_record *rec = create_display_info_table();
    ASSERT_NE(rec, nullptr);
    EFI_STATUS st = prepare_frame_buffer(rec, &gop_guid, size);
    if (r.chosen < 0) {
      EXPECT_EQ(st, EFI_NOT_FOUND) << r.what;
    } else {
      EXPECT_EQ(st, EFI_SUCCESS) << r.what;
      EXPECT_EQ(rec->width, 640 + 8 * r.chosen) << r.what;
    }
    // Done after success and failure alike: prepare_frame_buffer leaves the record to its caller,
    // and dropping it must both free the memory and remove the table entry.
    drop_display_info_table(rec);
    EXPECT_EQ(f.memory().pool_count(), 0u) << r.what;
    EXPECT_EQ(f.config_tables().find(display_guid), nullptr) << r.what;
  }
}

struct mode_row {
  const char *what;
  const char *request;
  std::vector<Mode> modes;
  UINT32 current;
  int set_to;           // -1: no SetMode
  const char *message;  // after "EFI stub: ", or ""
  // The mode numbers passed to QueryMode, in order. The current mode is missing from these lists
  // because its details are known without a query.
  std::vector<UINT32> queries;
};

const EFI_PIXEL_BITMASK RGB565 = {0xf800, 0x07e0, 0x001f, 0};
// The reserved mask counts towards the depth: the colours span bits 0 to 23, and the reserved byte
// extends that to 32.
const EFI_PIXEL_BITMASK XRGB32 = {0xff0000, 0xff00, 0xff, 0xff000000};

// A resolution request stops at the first match, hence the query list {1} for "lower of two",
// while "auto" has to look at every other mode. "auto" compares area first, then depth: 1024x768
// at 16 bits has 786432 pixels and beats 800x600 at 32 bits with 480000, but loses to 1024x768 at
// 32 bits. On a full tie the lower mode number wins.
TEST(FrameBufferRows, ModeChoice) {
  // The two 1024x768 modes differ only in pixel format, so rows that list both show how ties and
  // format requests are settled.
  const Mode m640 = sim::GraphicsAdapter::rgb(640, 480), m800 = sim::GraphicsAdapter::rgb(800, 600),
             m1024 = sim::GraphicsAdapter::rgb(1024, 768),
             b1024 = sim::GraphicsAdapter::bgr(1024, 768);
  const mode_row rows[] = {
      {"no request", nullptr, {m640, m800}, 0, -1, "", {}},
      {"mode equal to current", "mode=1", {m640, m800}, 1, -1, "", {}},
      {"mode", "mode=1", {m640, m800}, 0, 1, "", {1}},
      {"mode not below max",
       "mode=2",
       {m640, m800},
       0,
       -1,
       "ERROR: Requested mode is invalid\n",
       {}},
      {"mode blt-only",
       "mode=1",
       {m640, sim::GraphicsAdapter::blt_only(800, 600)},
       0,
       -1,
       "ERROR: Invalid PixelFormat\n",
       {1}},
      {"resolution: current matches", "640x480", {m640, m640}, 1, -1, "", {}},
      {"resolution: lower of two", "1024x768", {m640, m1024, b1024}, 0, 1, "", {1}},
      {"resolution: format", "1024x768-bgr", {m640, m1024, b1024}, 0, 2, "", {1, 2}},
      {"resolution: depth 16",
       "640x480-16",
       {m800, sim::GraphicsAdapter::bitmask(640, 480, XRGB32),
        sim::GraphicsAdapter::bitmask(640, 480, RGB565)},
       0,
       2,
       "",
       {1, 2}},
      {"resolution: depth 32 matches rgb", "1024x768-32", {m640, m1024}, 0, 1, "", {1}},
      {"resolution: blt-only skipped",
       "800x600",
       {m640, sim::GraphicsAdapter::blt_only(800, 600), m800},
       0,
       2,
       "",
       {1, 2}},
      {"resolution: none",
       "1280x1024",
       {m640, m800},
       0,
       -1,
       "ERROR: Couldn't find requested mode\n",
       {1}},
      {"auto: current is largest",
       "auto",
       {m1024, m640, sim::GraphicsAdapter::bitmask(1024, 768, RGB565)},
       0,
       -1,
       "",
       {1, 2}},
      {"auto: lower of two equal", "auto", {m640, m1024, b1024}, 0, 1, "", {1, 2}},
      {"auto: depth breaks the tie",
       "auto",
       {m640, sim::GraphicsAdapter::bitmask(1024, 768, RGB565), b1024},
       0,
       2,
       "",
       {1, 2}},
      {"auto: area beats depth",
       "auto",
       {m640, sim::GraphicsAdapter::bitmask(1024, 768, RGB565), m800},
       0,
       1,
       "",
       {1, 2}},
  };
  for (const mode_row &r : rows) {
    sim::Firmware f;
    system_table_ptr = f.system_table();
    video_request = {};
    if (r.request)
      parse_video_request(r.request);
    sim::GraphicsAdapter a(r.modes, r.current, 0x80000000, true);
    UINTN size = 0;
    f.boot_services()->LocateHandle(ByProtocol, &gop_guid, nullptr, &size, nullptr);
    display_info_record *rec = create_display_info_table();
    // Success is expected in every row, even for an invalid request: the step prints an error and
    // goes on with the current mode.
    ASSERT_EQ(prepare_frame_buffer(rec, &gop_guid, size), EFI_SUCCESS) << r.what;
    if (r.set_to < 0)
      EXPECT_TRUE(a.set_mode_calls().empty()) << r.what;
    else
      EXPECT_EQ(a.set_mode_calls(), std::vector<UINT32>{(UINT32)r.set_to}) << r.what;
    EXPECT_EQ(a.queries(), r.queries) << r.what;
    std::string want = *r.message ? std::string("EFI stub: ") + r.message : "";
    EXPECT_EQ(console_text(f), want) << r.what;
    // Looked up after the run, so the expected size follows a SetMode call where there was one.
    const Mode &m = r.modes[a.current_mode()];
    EXPECT_EQ(rec->width, m.width) << r.what;
    EXPECT_EQ(rec->height, m.height) << r.what;
    // Only the installed record stays in pool: every QueryMode answer was freed.
    EXPECT_EQ(f.memory().pool_count(), 1u) << r.what;
    EXPECT_TRUE(f.errors().empty()) << r.what;
  }
}

TEST_F(FrameBuffer, ModeRequestWhoseQueryFails) {
  parse_video_request("mode=1");
  sim::GraphicsAdapter &a =
      add({sim::GraphicsAdapter::rgb(640, 480), sim::GraphicsAdapter::rgb(800, 600)}, 0, true);
  // Mode 1 exists, so the request passes the range check and fails only when its details are asked
  // for. The adapter then stays in mode 0.
  a.fail_query_of(1);
  display_info_record *rec = run();
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(out(), "EFI stub: ERROR: Couldn't get mode information\n");
  EXPECT_TRUE(a.set_mode_calls().empty());
  EXPECT_EQ(rec->width, 640);
}

TEST_F(FrameBuffer, FailedSetModeDescribesWhatTheFirmwareReports) {
  sim::GraphicsAdapter &a =
      add({sim::GraphicsAdapter::rgb(640, 480), sim::GraphicsAdapter::rgb(800, 600)}, 0, true);
  // The refused SetMode leaves the adapter in mode 0, so the record must say 640 and not the
  // requested 800.
  a.set_set_mode_status(EFI_DEVICE_ERROR);
  display_info_record *rec = run("mode=1");
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(out(), "EFI stub: ERROR: Failed to set requested mode\n");
  EXPECT_EQ(rec->width, 640);
}

TEST_F(FrameBuffer, ListPrintsEveryModeAndWaitsForAKey) {
  fw.console().queue_key(0, u' ', 50000000);  // 5 s in
  // Seven modes cover the variants of a list line. Format 7 is unknown and prints "xxx"; a bit
  // mask mode with empty masks has depth 0, prints nothing after the dash and still counts as
  // usable.
  sim::GraphicsAdapter &a =
      add({sim::GraphicsAdapter::rgb(640, 480), sim::GraphicsAdapter::bgr(800, 600),
           sim::GraphicsAdapter::bitmask(1024, 768, RGB565),
           sim::GraphicsAdapter::blt_only(1280, 1024), Mode{320, 200, 7, {}, 320},
           sim::GraphicsAdapter::bitmask(16, 16, {}), sim::GraphicsAdapter::rgb(8, 8)},
          1, true);
  // Mode 6 gets no line because its query fails, yet the heading still counts it in "0-6".
  a.fail_query_of(6);
  display_info_record *rec = run("list");
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(out(), "Available graphics modes are 0-6\n"
                   "  * = current mode\n  - = unusable mode\n"
                   "Mode   0   : Resolution 640x480-rgb\n"
                   "Mode   1 * : Resolution 800x600-bgr\n"
                   "Mode   2   : Resolution 1024x768-16\n"
                   "Mode   3  -: Resolution 1280x1024-blt\n"
                   "Mode   4  -: Resolution 320x200-xxx\n"
                   "Mode   5   : Resolution 16x16-\n"
                   "\nPress any key to continue (or wait 10 seconds)\n");
  EXPECT_TRUE(a.set_mode_calls().empty());
  // The key ends the wait after 5 s; a full timeout would leave the clock at 100000000.
  EXPECT_EQ(fw.events().now(), 50000000u);
  EXPECT_EQ(fw.events().open_count(), 0u);
}

TEST_F(FrameBuffer, ListWithoutAKeyTimesOutAfterTenSeconds) {
  add({sim::GraphicsAdapter::rgb(640, 480)}, 0, true);
  ASSERT_NE(run("list"), nullptr);
  EXPECT_EQ(fw.events().now(), 100000000u);
  // Running out of time is a normal end of the wait and must not be reported as a failed read.
  EXPECT_EQ(out().find("Unable to read key"), std::string::npos);
}

TEST_F(FrameBuffer, ListWithoutConsoleInputStallsTenSeconds) {
  add({sim::GraphicsAdapter::rgb(640, 480)}, 0, true);
  // With no input device the key wait cannot run, so a Stall provides the ten seconds and the
  // clock ends at the same value as after a timeout.
  fw.system_table()->ConIn = nullptr;
  ASSERT_NE(run("list"), nullptr);
  EXPECT_NE(out().find("EFI stub: ERROR: Unable to read key, continuing in 10 seconds\n"),
            std::string::npos);
  EXPECT_EQ(fw.call_count("Stall"), 1u);
  EXPECT_EQ(fw.events().now(), 100000000u);
}

// Expected bytes of the 64-byte record, set field by field.
struct record_bytes {
  // Starts as zeros, so every byte that a test does not set is expected to be zero in the record.
  uint8_t b[64] = {};
  void u8(size_t at, uint8_t v) { b[at] = v; }
  void u16(size_t at, uint16_t v) { memcpy(b + at, &v, 2); }
  // memcpy allows offsets that are not a multiple of four, such as 0x36.
  void u32(size_t at, uint32_t v) { memcpy(b + at, &v, 4); }
};

TEST(FrameBufferRows, RecordBytesForEachPixelFormat) {
  struct row {
    const char *what;
    Mode mode;
    UINT64 fb;
    // Pairs of width and lowest bit for red, green, blue and reserved: in the 565 row red is {5,
    // 11}, five bits starting at bit 11.
    uint8_t colours[8];
    // Depth is the sum of the four channel widths, and stride is pixels per line times depth / 8.
    // In "gaps and overlap" red spans 12 bits while green and blue share the same four, giving 12
    // + 4 + 4 = 20 bits and 100 * 20 / 8 = 250 bytes. pixel_depth would count the shared bits
    // once.
    uint16_t depth, stride;
  } rows[] = {
      {"rgb", {1024, 768, 0, {}, 1040}, 0x80000000, {8, 0, 8, 8, 8, 16, 8, 24}, 32, 4160},
      {"bgr", {1024, 768, 1, {}, 1024}, 0x80000000, {8, 16, 8, 8, 8, 0, 8, 24}, 32, 4096},
      {"565", {800, 600, 2, RGB565, 800}, 0x80000000, {5, 11, 6, 5, 5, 0, 0, 0}, 16, 1600},
      {"gaps and overlap",
       {100, 10, 2, {0x0f0f, 0x00f0, 0x00f0, 0}, 100},
       0x1000,
       {12, 0, 4, 4, 4, 4, 0, 0},
       20,
       250},
      {"high base",
       {640, 480, 1, {}, 640},
       0x1234500000000ull + 0x9000,
       {8, 16, 8, 8, 8, 0, 8, 24},
       32,
       2560},
      {"16-bit wrap",
       {70000, 2, 0, {}, 70000},
       0x80000000,
       {8, 0, 8, 8, 8, 16, 8, 24},
       32,
       (uint16_t)(70000 * 4)},
  };
  for (const row &r : rows) {
    sim::Firmware f;
    system_table_ptr = f.system_table();
    video_request = {};
    sim::GraphicsAdapter a({r.mode}, 0, r.fb, true);
    UINTN size = 0;
    f.boot_services()->LocateHandle(ByProtocol, &gop_guid, nullptr, &size, nullptr);
    display_info_record *rec = create_display_info_table();
    ASSERT_EQ(prepare_frame_buffer(rec, &gop_guid, size), EFI_SUCCESS);
    record_bytes want;
    want.u8(0x0f, 0x70);
    // The field has 16 bits, so a width of 70000 is stored as 4464.
    want.u16(0x12, (uint16_t)r.mode.width);
    want.u16(0x14, (uint16_t)r.mode.height);
    want.u16(0x16, r.depth);
    want.u32(0x18, (uint32_t)r.fb);
    // The size is built from the stored stride, after any wrap: 70000 * 4 = 280000 becomes 17856,
    // and two lines give 35712.
    want.u32(0x1c, (uint32_t)r.stride * (uint16_t)r.mode.height);
    want.u16(0x24, r.stride);
    memcpy(want.b + 0x26, r.colours, 8);
    want.u16(0x32, 1);
    // A second bit is set when the base does not fit in 32 bits. The base 0x1234500009000 is split
    // into 0x9000 at 0x18 and 0x12345 at 0x3a.
    want.u32(0x36, (r.fb >> 32) ? 3 : 1);
    want.u32(0x3a, (uint32_t)(r.fb >> 32));
    // Comparing all 64 bytes also catches writes to fields that should have stayed zero.
    EXPECT_EQ(memcmp(rec, want.b, 64), 0) << r.what;
    EXPECT_EQ(f.config_tables().find(display_guid), rec) << r.what;
    const sim::PoolBlock *block = f.memory().find_pool(rec);
    ASSERT_NE(block, nullptr);
    // Memory of this type is kept by the operating system after boot services end, so the kernel
    // can still read the record.
    EXPECT_EQ(block->type, (UINT32)EfiRuntimeServicesData);
    EXPECT_EQ(block->size, 64u);
  }
}

TEST_F(FrameBuffer, TableCreationFailures) {
  fw.fail_call("AllocatePool", 1, EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(create_display_info_table(), nullptr);
  // Here the allocation succeeds and the installation fails, so the record has to be freed again
  // before null is returned.
  fw.fail_call("InstallConfigurationTable", 1, EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(create_display_info_table(), nullptr);
  EXPECT_EQ(fw.memory().pool_count(), 0u);
  EXPECT_EQ(fw.config_tables().size(), 0u);
  drop_display_info_table(nullptr);
  EXPECT_TRUE(fw.errors().empty());
}

TEST_F(FrameBuffer, HandleBufferFailuresDropTheTable) {
  add({sim::GraphicsAdapter::rgb(640, 480)}, 0, true);
  // The first allocation in run() makes the record; the second is for the handle buffer.
  fw.fail_call("AllocatePool", 2, EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(run(), nullptr);
  fw.fail_call("LocateHandle", 2, EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(run(), nullptr);
  // After both failures neither the record nor a handle buffer may remain, and nothing is printed.
  EXPECT_EQ(fw.memory().pool_count(), 0u);
  EXPECT_EQ(fw.config_tables().find(display_guid), nullptr);
  EXPECT_EQ(out(), "");
}

}  // namespace
