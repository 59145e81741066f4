// Inputs on which this library deliberately differs from libfdt 1.6.1, which corrupts or
// overruns memory on them; built into fdt_test only.
#include <gtest/gtest.h>
#include <string.h>

#include "tests/lib/fdt/blob.h"
#include "tests/lib/fdt/fdt_api.h"

namespace {

TEST(FdtHardening, NegativeReservationIndexIsNotFound) {
  Blob old = load_fixture("basic");
  Blob b = old.resized(old.size());
  // libfdt removes the 16 bytes before the list: the end of the header.
  EXPECT_EQ(fdt_del_mem_rsv(b.data(), -1), -FDT_ERR_NOTFOUND);
  EXPECT_EQ(fdt_del_mem_rsv(b.data(), -2), -FDT_ERR_NOTFOUND);
  EXPECT_EQ(memcmp(b.data(), old.data(), old.size()), 0);
}

TEST(FdtHardening, ReservationListRunningIntoStructureBlock) {
  // zeros.dts: the root's first value has eight zero bytes where a third reservation
  // entry's size would be. With entry 0 made non-terminating, the list reaches into the
  // structure block; libfdt's fdt_pack then writes 32 bytes past totalsize.
  Blob b = load_fixture("zeros");
  set_be32(b.data(), get_be32(b.data(), H_OFF_RSVMAP) + 12, 1);
  ASSERT_EQ(fdt_check_header(b.data()), 0);
  ASSERT_EQ(fdt_num_mem_rsv(b.data()), 2);
  EXPECT_EQ(fdt_pack(b.data()), -FDT_ERR_BADLAYOUT);
  EXPECT_EQ(fdt_setprop_u32(b.data(), 0, "z", 1), -FDT_ERR_BADLAYOUT);
  EXPECT_EQ(fdt_add_subnode(b.data(), 0, "m"), -FDT_ERR_BADLAYOUT);
  EXPECT_EQ(fdt_del_mem_rsv(b.data(), 0), -FDT_ERR_BADLAYOUT);

  // A copy rebuilds the blocks one after the other, and can then be edited.
  Blob out(b.size() + 128);
  ASSERT_EQ(fdt_open_into(b.data(), out.data(), (int)out.size()), 0);
  EXPECT_EQ(fdt_num_mem_rsv(out.data()), 2);
  EXPECT_EQ(fdt_setprop_u32(out.data(), 0, "z", 1), 0);
  EXPECT_EQ(fdt_pack(out.data()), 0);
  EXPECT_EQ(fdt_check_header(out.data()), 0);
  EXPECT_GE(fdt_path_offset(out.data(), "/n"), 0);
}

TEST(FdtHardening, AliasMustBeAFullPath) {
  // libfdt reads an unterminated alias value past its end (here into the next tag).
  Blob b = load_fixture("basic");
  EXPECT_EQ(fdt_get_alias(b.data(), "unterminated"), nullptr);
  EXPECT_EQ(fdt_path_offset(b.data(), "unterminated"), -FDT_ERR_BADPATH);
  EXPECT_EQ(fdt_path_offset(b.data(), "serial0"), fdt_path_offset(b.data(), "/soc/uart@1000"));
}

TEST(FdtHardening, NegativeLengths) {
  Blob b = load_fixture("basic").resized(2048);
  ASSERT_EQ(fdt_open_into(b.data(), b.data(), 2048), 0);
  Blob before(b.data(), b.size());
  EXPECT_EQ(fdt_setprop(b.data(), 0, "model", "x", -1), -FDT_ERR_BADVALUE);
  EXPECT_EQ(fdt_add_subnode_namelen(b.data(), 0, "x", -1), -FDT_ERR_BADVALUE);
  EXPECT_EQ(fdt_open_into(b.data(), before.data(), -1), -FDT_ERR_NOSPACE);
  EXPECT_EQ(memcmp(b.data(), before.data(), b.size()), 0);
}

}  // namespace
