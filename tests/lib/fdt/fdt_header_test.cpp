// fdt_check_header and the header accessors: sound trees, alignment, and a table of
// header corruptions.
#include <gtest/gtest.h>
#include <string.h>

#include "tests/lib/fdt/blob.h"
#include "tests/lib/fdt/fdt_api.h"

namespace {

// The fixtures cover both tree versions, so the loop checks only what they share. Version 16 is
// also the last compatible version of a version 17 tree.
TEST(FdtHeader, AcceptsCompiledTrees) {
  for (const char *name :
       {"basic", "small", "empty_root", "chosen_bootargs", "basic_v16", "virt"}) {
    SCOPED_TRACE(name);
    Blob b = load_fixture(name);
    EXPECT_EQ(fdt_check_header(b.data()), 0);
    EXPECT_EQ(fdt_magic(b.data()), 0xd00dfeedu);
    // The totalsize field must equal the length of the loaded file, with no slack behind the tree.
    EXPECT_EQ(fdt_totalsize(b.data()), b.size());
    EXPECT_EQ(fdt_last_comp_version(b.data()), 16u);
  }
  Blob b = load_fixture("basic");
  EXPECT_EQ(fdt_version(b.data()), 17u);
  // Each accessor is compared with a raw big-endian read of its header word, so neither the test
  // nor the fixture needs fixed offsets.
  EXPECT_EQ(fdt_off_mem_rsvmap(b.data()), get_be32(b.data(), H_OFF_RSVMAP));
  EXPECT_EQ(fdt_off_dt_struct(b.data()), get_be32(b.data(), H_OFF_STRUCT));
  EXPECT_EQ(fdt_off_dt_strings(b.data()), get_be32(b.data(), H_OFF_STRINGS));
  EXPECT_EQ(fdt_size_dt_struct(b.data()), get_be32(b.data(), H_SIZE_STRUCT));
  EXPECT_EQ(fdt_size_dt_strings(b.data()), get_be32(b.data(), H_SIZE_STRINGS));
  EXPECT_EQ(fdt_boot_cpuid_phys(b.data()), 0u);
  EXPECT_EQ(fdt_header_size(b.data()), 40u);
  EXPECT_EQ(fdt_version(load_fixture("basic_v16").data()), 16u);
}

// The node "/n" exists in this tree, so the lookups below can fail only because of the address. A
// shift of 4 is included because 4-byte alignment is not enough.
TEST(FdtHeader, RejectsTreeNotOnEightByteBoundary) {
  Blob tree = load_fixture("small");
  for (size_t shift : {1, 2, 4, 6}) {
    SCOPED_TRACE(shift);
    // The 8 spare bytes leave room for the largest shift, 6.
    Blob b(tree.size() + 8);
    memcpy(b.data() + shift, tree.data(), tree.size());
    EXPECT_EQ(fdt_check_header(b.data() + shift), -FDT_ERR_ALIGNMENT);
    // The lookups must report the alignment error themselves; a caller need not have run
    // fdt_check_header first.
    EXPECT_EQ(fdt_path_offset(b.data() + shift, "/n"), -FDT_ERR_ALIGNMENT);
    EXPECT_EQ(fdt_subnode_offset(b.data() + shift, 0, "n"), -FDT_ERR_ALIGNMENT);
  }
}

// One row overwrites a single header word of the "basic" tree and gives the result
// fdt_check_header must return.
struct HeaderCase {
  const char *what;
  // Byte offset of the word within the header, as set_be32 takes it.
  size_t field;
  // New value, given the tree's size.
  uint32_t (*value)(const void *fdt, uint32_t size);
  int expected;
};

// Lets a row work out a value from another header word. With size 1000 and a block at 56, 1000 -
// 56 + 1 = 945 makes the block end at 1001, one byte too far.
uint32_t word(const void *fdt, size_t field) { return get_be32(fdt, field); }

// The wrapping rows catch end checks done in 32 bits: offset 0x38 plus size 0xfffffff0 would come
// out as 0x28 and look in range. The row with 39 is one byte short of the 40-byte header, and
// 0x80000000 is the first size an int cannot hold.
const HeaderCase header_cases[] = {
    {"magic zero", H_MAGIC, [](const void *, uint32_t) { return 0u; }, -FDT_ERR_BADMAGIC},
    {"magic byte-swapped", H_MAGIC, [](const void *, uint32_t) { return 0xedfe0dd0u; },
     -FDT_ERR_BADMAGIC},
    {"version 1", H_VERSION, [](const void *, uint32_t) { return 1u; }, -FDT_ERR_BADVERSION},
    {"version below last compatible", H_VERSION, [](const void *, uint32_t) { return 15u; },
     -FDT_ERR_BADVERSION},
    {"last compatible 18", H_LAST_COMP, [](const void *, uint32_t) { return 18u; },
     -FDT_ERR_BADVERSION},
    {"version 18, compatible with 16", H_VERSION, [](const void *, uint32_t) { return 18u; }, 0},
    {"totalsize below header", H_TOTALSIZE, [](const void *, uint32_t) { return 39u; },
     -FDT_ERR_TRUNCATED},
    {"totalsize zero", H_TOTALSIZE, [](const void *, uint32_t) { return 0u; }, -FDT_ERR_TRUNCATED},
    {"totalsize above INT_MAX", H_TOTALSIZE, [](const void *, uint32_t) { return 0x80000000u; },
     -FDT_ERR_TRUNCATED},
    {"totalsize cuts strings block", H_TOTALSIZE, [](const void *, uint32_t s) { return s - 1; },
     -FDT_ERR_TRUNCATED},
    {"reservations inside header", H_OFF_RSVMAP, [](const void *, uint32_t) { return 20u; },
     -FDT_ERR_TRUNCATED},
    {"reservations past end", H_OFF_RSVMAP, [](const void *, uint32_t s) { return s + 1; },
     -FDT_ERR_TRUNCATED},
    {"structure inside header", H_OFF_STRUCT, [](const void *, uint32_t) { return 36u; },
     -FDT_ERR_TRUNCATED},
    {"structure runs past end", H_SIZE_STRUCT,
     [](const void *f, uint32_t s) { return s - word(f, H_OFF_STRUCT) + 1; }, -FDT_ERR_TRUNCATED},
    {"structure size wraps", H_SIZE_STRUCT, [](const void *, uint32_t) { return 0xfffffff0u; },
     -FDT_ERR_TRUNCATED},
    {"structure offset wraps", H_OFF_STRUCT, [](const void *, uint32_t) { return 0xfffffffcu; },
     -FDT_ERR_TRUNCATED},
    {"strings runs past end", H_SIZE_STRINGS,
     [](const void *f, uint32_t s) { return s - word(f, H_OFF_STRINGS) + 1; }, -FDT_ERR_TRUNCATED},
    {"strings size wraps", H_SIZE_STRINGS, [](const void *, uint32_t) { return 0xffffffffu; },
     -FDT_ERR_TRUNCATED},
    {"strings inside header", H_OFF_STRINGS, [](const void *, uint32_t) { return 8u; },
     -FDT_ERR_TRUNCATED},
    {"strings at the very end, empty", H_OFF_STRINGS, [](const void *, uint32_t s) { return s; },
     -FDT_ERR_TRUNCATED},
};

TEST(FdtHeader, CorruptionsTable) {
  for (const HeaderCase &c : header_cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each row keeps corruptions from adding up.
    Blob b = load_fixture("basic");
    // The new value is computed from the intact tree, before the word is overwritten.
    set_be32(b.data(), c.field, c.value(b.data(), (uint32_t)b.size()));
    EXPECT_EQ(fdt_check_header(b.data()), c.expected);
  }
}

// As in libfdt, the header check only bounds the blocks by totalsize: blocks that overlap
// pass it. Edits refuse such a tree (-FDT_ERR_BADLAYOUT); fdt_open_into rebuilds it.
TEST(FdtHeader, OverlappingBlocksPassTheHeaderCheck) {
  Blob b = load_fixture("small");
  // The strings block now starts eight bytes into the structure block. Its size is unchanged, so
  // it still ends inside totalsize.
  set_be32(b.data(), H_OFF_STRINGS, get_be32(b.data(), H_OFF_STRUCT) + 8);
  EXPECT_EQ(fdt_check_header(b.data()), 0);
  // Length 1 with "" stores the terminating zero byte, so this is a one-byte value, not an empty
  // one.
  EXPECT_EQ(fdt_setprop(b.data(), 0, "a", "", 1), -FDT_ERR_BADLAYOUT);
  Blob out(256);
  ASSERT_EQ(fdt_open_into(b.data(), out.data(), 256), 0);
  EXPECT_EQ(fdt_check_header(out.data()), 0);
  EXPECT_EQ(fdt_setprop(out.data(), 0, "a", "", 1), 0);
}

// Both words have to change. If only the offset moves to the end, the old size carries the block
// past totalsize, which is the last row of header_cases.
TEST(FdtHeader, EmptyStringsBlockAtEndIsAccepted) {
  Blob b = load_fixture("basic");
  set_be32(b.data(), H_OFF_STRINGS, (uint32_t)b.size());
  set_be32(b.data(), H_SIZE_STRINGS, 0);
  EXPECT_EQ(fdt_check_header(b.data()), 0);
}

}  // namespace
