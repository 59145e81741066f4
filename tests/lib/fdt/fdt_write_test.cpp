// Write functions: a new empty tree, copies in the current format, growing and shrinking
// blocks inside totalsize, packing, in-place rewrites and the reservation list.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "tests/lib/fdt/blob.h"
#include "tests/lib/fdt/fdt_api.h"
#include "tests/lib/fdt/transcript.h"

namespace {

// Every property of every node as "path:name=length:bytes", in document order.
std::vector<std::string> contents(const void *fdt) {
  std::vector<std::string> out;
  std::vector<std::string> stack;
  int depth = 0;
  for (int node = 0; node >= 0 && depth >= 0; node = fdt_next_node(fdt, node, &depth)) {
    stack.resize((size_t)depth);
    stack.push_back(fdt_get_name(fdt, node, nullptr));
    std::string path;
    for (size_t i = 1; i < stack.size(); i++)
      path += "/" + stack[i];
    out.push_back(path + "/");
    int prop;
    fdt_for_each_property_offset(prop, fdt, node) {
      const char *name;
      int len;
      const char *v = static_cast<const char *>(fdt_getprop_by_offset(fdt, prop, &name, &len));
      out.push_back(path + ":" + name + "=" + std::string(v, (size_t)len));
    }
  }
  return out;
}

Blob opened(const char *fixture, size_t size) {
  Blob old = load_fixture(fixture);
  Blob b(size);
  EXPECT_EQ(fdt_open_into(old.data(), b.data(), (int)size), 0);
  return b;
}

TEST(FdtCreateEmptyTree, LayoutAndSizes) {
  Blob b(4096);
  memset(b.data(), 0xaa, b.size());
  ASSERT_EQ(fdt_create_empty_tree(b.data(), 4096), 0);
  const void *fdt = b.data();
  EXPECT_EQ(fdt_check_header(fdt), 0);
  EXPECT_EQ(fdt_totalsize(fdt), 4096u);
  EXPECT_EQ(fdt_version(fdt), 17u);
  EXPECT_EQ(fdt_last_comp_version(fdt), 16u);
  EXPECT_EQ(fdt_off_mem_rsvmap(fdt), 48u);
  EXPECT_EQ(fdt_off_dt_struct(fdt), 64u);
  EXPECT_EQ(fdt_size_dt_struct(fdt), 16u);
  EXPECT_EQ(fdt_off_dt_strings(fdt), 80u);
  EXPECT_EQ(fdt_size_dt_strings(fdt), 0u);
  EXPECT_EQ(fdt_boot_cpuid_phys(fdt), 0u);
  EXPECT_EQ(fdt_num_mem_rsv(fdt), 0);
  EXPECT_EQ(fdt_first_property_offset(fdt, 0), -FDT_ERR_NOTFOUND);
  EXPECT_EQ(fdt_first_subnode(fdt, 0), -FDT_ERR_NOTFOUND);
  EXPECT_EQ(fdt_path_offset(fdt, "/"), 0);
  // The rest of the buffer is cleared.
  EXPECT_EQ(b.data()[4095], 0);

  for (int size : {-1, 0, 40, 79}) {
    SCOPED_TRACE(size);
    EXPECT_EQ(fdt_create_empty_tree(b.data(), size), -FDT_ERR_NOSPACE);
  }
  Blob exact(80);
  EXPECT_EQ(fdt_create_empty_tree(exact.data(), 80), 0);
  EXPECT_EQ(fdt_check_header(exact.data()), 0);
  EXPECT_EQ(fdt_create_empty_tree(b.data() + 4, 200), -FDT_ERR_ALIGNMENT);
}

TEST(FdtOpenInto, CopiesIntoLargerBuffer) {
  Blob old = load_fixture("basic");
  Blob b = opened("basic", old.size() + 1000);
  EXPECT_EQ(fdt_check_header(b.data()), 0);
  EXPECT_EQ(fdt_totalsize(b.data()), old.size() + 1000);
  EXPECT_EQ(fdt_version(b.data()), 17u);
  EXPECT_EQ(contents(b.data()), contents(old.data()));
  EXPECT_EQ(fdt_num_mem_rsv(b.data()), 2);

  // Exactly the old size is enough; less is not, and the buffer is left alone.
  Blob same(old.size());
  EXPECT_EQ(fdt_open_into(old.data(), same.data(), (int)old.size()), 0);
  EXPECT_EQ(memcmp(same.data(), old.data(), old.size()), 0);
  Blob small(old.size() - 1);
  EXPECT_EQ(fdt_open_into(old.data(), small.data(), (int)small.size()), -FDT_ERR_NOSPACE);
  EXPECT_EQ(small.data()[0], 0);

  // In place, growing the tree's own buffer.
  Blob grown = old.resized(old.size() + 64);
  EXPECT_EQ(fdt_open_into(grown.data(), grown.data(), (int)grown.size()), 0);
  EXPECT_EQ(contents(grown.data()), contents(old.data()));

  Blob bad = old.resized(old.size());
  set_be32(bad.data(), H_MAGIC, 0);
  EXPECT_EQ(fdt_open_into(bad.data(), b.data(), (int)b.size()), -FDT_ERR_BADMAGIC);
}

// basic.dtb with `spare` bytes of free space behind its strings block, all `fill`.
Blob with_free_space(size_t spare, char fill) {
  Blob old = load_fixture("basic");
  Blob b = old.resized(old.size() + spare);
  memset(b.data() + old.size(), fill, spare);
  set_be32(b.data(), H_TOTALSIZE, (uint32_t)b.size());
  return b;
}

// A tree in order is copied as its header and blocks; what the free space behind them holds,
// in the old tree or in the buffer, is no part of the copy.
TEST(FdtOpenInto, FreeSpaceIsNotPartOfTheTree) {
  Blob old = with_free_space(300, 0x5a);
  const size_t used = get_be32(old.data(), H_OFF_STRINGS) + get_be32(old.data(), H_SIZE_STRINGS);
  Blob clear(2048), filled(2048);
  memset(filled.data(), 0xaa, filled.size());
  for (Blob *b : {&clear, &filled}) {
    ASSERT_EQ(fdt_open_into(old.data(), b->data(), (int)b->size()), 0);
    EXPECT_EQ(fdt_totalsize(b->data()), 2048u);
    EXPECT_EQ(memcmp(b->data() + 8, old.data() + 8, used - 8), 0);
    EXPECT_EQ(contents(b->data()), contents(old.data()));
  }
  // The old tree must still fit whole, free space and all.
  Blob short_buf(old.size() - 1);
  EXPECT_EQ(fdt_open_into(old.data(), short_buf.data(), (int)short_buf.size()), -FDT_ERR_NOSPACE);
  // In place, growing: the tree stays as it was.
  Blob grown = old.resized(old.size() + 100);
  ASSERT_EQ(fdt_open_into(grown.data(), grown.data(), (int)grown.size()), 0);
  EXPECT_EQ(memcmp(grown.data() + 8, old.data() + 8, used - 8), 0);
#ifndef FDT_ORACLE
  // libfdt copies the old free space as well, and later leaves its bytes in the padding
  // of what it adds; this library copies only the blocks and clears the padding, so the
  // same edits give the same tree whatever the free space held.
  EXPECT_EQ(filled.data()[used], (char)0xaa);
  EXPECT_EQ(filled.data()[2047], (char)0xaa);
  for (Blob *b : {&clear, &filled}) {
    void *fdt = b->data();
    ASSERT_EQ(fdt_del_mem_rsv(fdt, 0), 0);
    int node = fdt_add_subnode(fdt, 0, "odd-name");
    ASSERT_GE(node, 0);
    ASSERT_EQ(fdt_setprop(fdt, node, "bootargs", "console=ttyAMA0", 16), 0);
    ASSERT_EQ(fdt_setprop(fdt, node, "v", "12345", 5), 0);
    ASSERT_EQ(fdt_setprop_u64(fdt, fdt_path_offset(fdt, "/chosen"), "vorel,x", 7), 0);
    ASSERT_EQ(fdt_pack(fdt), 0);
  }
  ASSERT_EQ(fdt_totalsize(clear.data()), fdt_totalsize(filled.data()));
  EXPECT_EQ(memcmp(clear.data(), filled.data(), fdt_totalsize(clear.data())), 0);
#endif
}

TEST(FdtOpenInto, ConvertsVersion16) {
  Blob old = load_fixture("basic_v16");
  Blob b = opened("basic_v16", old.size() + 256);
  EXPECT_EQ(fdt_check_header(b.data()), 0);
  EXPECT_EQ(fdt_version(b.data()), 17u);
  EXPECT_EQ(fdt_last_comp_version(b.data()), 16u);
  EXPECT_EQ(fdt_off_dt_struct(b.data()) + fdt_size_dt_struct(b.data()),
            fdt_off_dt_strings(b.data()));
  EXPECT_EQ(contents(b.data()), contents(load_fixture("basic").data()));
  // An old tree must be opened before it can be edited.
  EXPECT_EQ(fdt_setprop(old.data(), 0, "x", "", 1), -FDT_ERR_BADVERSION);
  EXPECT_EQ(fdt_setprop(b.data(), 0, "x", "", 1), 0);
}

// small.dtb rebuilt with its strings block before its structure block.
Blob misordered_small() {
  Blob old = load_fixture("small");
  uint32_t st = get_be32(old.data(), H_OFF_STRUCT), st_size = get_be32(old.data(), H_SIZE_STRUCT);
  uint32_t str = get_be32(old.data(), H_OFF_STRINGS),
           str_size = get_be32(old.data(), H_SIZE_STRINGS);
  Blob b(old.size());
  memcpy(b.data(), old.data(), st);
  memcpy(b.data() + st, old.data() + str, str_size);
  memcpy(b.data() + st + str_size, old.data() + st, st_size);
  set_be32(b.data(), H_OFF_STRINGS, st);
  set_be32(b.data(), H_OFF_STRUCT, st + str_size);
  set_be32(b.data(), H_BOOT_CPUID, 3);
  return b;
}

TEST(FdtOpenInto, PutsBlocksInStandardOrder) {
  Blob b = misordered_small();
  EXPECT_EQ(fdt_check_header(b.data()), 0);
  EXPECT_EQ(fdt_setprop(b.data(), 0, "x", "", 1), -FDT_ERR_BADLAYOUT);
  EXPECT_EQ(fdt_pack(b.data()), -FDT_ERR_BADLAYOUT);

  Blob out(256);
  ASSERT_EQ(fdt_open_into(b.data(), out.data(), 256), 0);
  const void *fdt = out.data();
  EXPECT_EQ(fdt_check_header(fdt), 0);
  EXPECT_EQ(fdt_totalsize(fdt), 256u);
  EXPECT_EQ(fdt_off_mem_rsvmap(fdt), 40u);
  EXPECT_EQ(fdt_off_dt_struct(fdt), 56u);
  EXPECT_EQ(fdt_off_dt_strings(fdt), 56u + fdt_size_dt_struct(fdt));
  EXPECT_EQ(fdt_boot_cpuid_phys(fdt), 3u);
  EXPECT_EQ(contents(fdt), contents(load_fixture("small").data()));

  // The rebuilt blocks need 120 bytes.
  Blob tight(119);
  EXPECT_EQ(fdt_open_into(b.data(), tight.data(), 119), -FDT_ERR_NOSPACE);

  // In place: built after the old tree, then moved to the front.
  Blob in_place = b.resized(b.size() + 160);
  ASSERT_EQ(fdt_open_into(in_place.data(), in_place.data(), (int)in_place.size()), 0);
  EXPECT_EQ(contents(in_place.data()), contents(load_fixture("small").data()));
  // The same with an old totalsize that is not a multiple of 4: the blocks are built at
  // an address of that alignment.
  Blob odd_end = b.resized(b.size() + 164);
  set_be32(odd_end.data(), H_TOTALSIZE, (uint32_t)b.size() + 2);
  ASSERT_EQ(fdt_open_into(odd_end.data(), odd_end.data(), (int)odd_end.size()), 0);
  EXPECT_EQ(contents(odd_end.data()), contents(load_fixture("small").data()));
  Blob too_tight = b.resized(b.size() + 100);
  EXPECT_EQ(fdt_open_into(too_tight.data(), too_tight.data(), (int)too_tight.size()),
            -FDT_ERR_NOSPACE);
}

TEST(FdtSetprop, AddsReplacesAndKeepsTheRest) {
  Blob b = opened("basic", 2048);
  void *fdt = b.data();
  std::vector<std::string> before = contents(fdt);
  int chosen = fdt_path_offset(fdt, "/chosen");

  // A new property becomes the node's first.
  ASSERT_EQ(fdt_setprop(fdt, chosen, "vorel,x", "abc", 3), 0);
  int len;
  const char *name;
  chosen = fdt_path_offset(fdt, "/chosen");
  const void *v = fdt_getprop_by_offset(fdt, fdt_first_property_offset(fdt, chosen), &name, &len);
  EXPECT_STREQ(name, "vorel,x");
  EXPECT_EQ(std::string(static_cast<const char *>(v), (size_t)len), "abc");

  // Replacing with a longer and then a shorter value.
  const char longer[] = "console=ttyS0 earlycon root=/dev/vda rw";
  ASSERT_EQ(fdt_setprop(fdt, chosen, "bootargs", longer, sizeof(longer)), 0);
  EXPECT_STREQ(static_cast<const char *>(fdt_getprop(fdt, chosen, "bootargs", &len)), longer);
  EXPECT_EQ(len, (int)sizeof(longer));
  ASSERT_EQ(fdt_setprop(fdt, chosen, "bootargs", "console=ttyS0", 14), 0);
  ASSERT_EQ(fdt_setprop(fdt, chosen, "vorel,x", nullptr, 0), 0);
  EXPECT_NE(fdt_getprop(fdt, chosen, "vorel,x", &len), nullptr);
  EXPECT_EQ(len, 0);

  std::vector<std::string> after = contents(fdt);
  std::vector<std::string> expected = before;
  for (size_t i = 0; i < expected.size(); i++) {
    if (expected[i] == "/chosen/")
      expected.insert(expected.begin() + (long)i + 1, "/chosen:vorel,x=");
  }
  EXPECT_EQ(after, expected);
  EXPECT_EQ(fdt_check_header(fdt), 0);
  EXPECT_EQ(fdt_totalsize(fdt), 2048u);
}

TEST(FdtSetprop, ReusesNamesInTheStringsBlock) {
  Blob b = opened("basic", 2048);
  void *fdt = b.data();
  uint32_t strings = fdt_size_dt_strings(fdt);
  // An existing name, and the tail of one ("cells" of "#size-cells").
  ASSERT_EQ(fdt_setprop_u32(fdt, fdt_path_offset(fdt, "/chosen"), "reg", 1), 0);
  ASSERT_EQ(fdt_setprop_u32(fdt, fdt_path_offset(fdt, "/chosen"), "cells", 2), 0);
  EXPECT_EQ(fdt_size_dt_strings(fdt), strings);
  ASSERT_EQ(fdt_setprop_u32(fdt, fdt_path_offset(fdt, "/chosen"), "fresh", 3), 0);
  EXPECT_EQ(fdt_size_dt_strings(fdt), strings + 6);
  int len;
  const void *cells = fdt_getprop(fdt, fdt_path_offset(fdt, "/chosen"), "cells", &len);
  ASSERT_EQ(len, 4);
  EXPECT_EQ(get_be32(cells, 0), 2u);
}

TEST(FdtSetprop, FullBufferGivesNoSpaceAndLeavesTreeAlone) {
  Blob old = load_fixture("basic");
  Blob b = old.resized(old.size());
  void *fdt = b.data();
  int chosen = fdt_path_offset(fdt, "/chosen");
  EXPECT_EQ(fdt_setprop(fdt, chosen, "bootargs", "longer than before!", 20), -FDT_ERR_NOSPACE);
  EXPECT_EQ(fdt_setprop(fdt, chosen, "newname", "x", 2), -FDT_ERR_NOSPACE);
  EXPECT_EQ(fdt_setprop(fdt, chosen, "model", "x", 2), -FDT_ERR_NOSPACE);
  EXPECT_EQ(fdt_add_subnode(fdt, chosen, "sub"), -FDT_ERR_NOSPACE);
  EXPECT_EQ(memcmp(fdt, old.data(), old.size()), 0);
  // Same padded size fits in place.
  EXPECT_EQ(fdt_setprop(fdt, chosen, "bootargs", "console=ttyS1", 14), 0);
  // Shrinking always fits.
  EXPECT_EQ(fdt_setprop(fdt, chosen, "bootargs", "c", 2), 0);

  // Room for a property of 8 bytes: 12 of header plus 8 of value plus the new name.
  Blob room = opened("basic", old.size() + 12 + 8 + 4);
  EXPECT_EQ(fdt_setprop(room.data(), 0, "abc", "12345678", 8), 0);
  Blob no_room = opened("basic", old.size() + 12 + 8 + 3);
  EXPECT_EQ(fdt_setprop(no_room.data(), 0, "abc", "12345678", 8), -FDT_ERR_NOSPACE);
  EXPECT_EQ(fdt_size_dt_strings(no_room.data()), fdt_size_dt_strings(old.data()));
  EXPECT_EQ(fdt_setprop(no_room.data(), 3, "abc", "1", 1), -FDT_ERR_BADOFFSET);
}

TEST(FdtAddSubnode, AfterPropertiesAsFirstChild) {
  Blob b = opened("basic", 2048);
  void *fdt = b.data();
  int soc = fdt_path_offset(fdt, "/soc");
  int node = fdt_add_subnode(fdt, soc, "gpio@3000");
  ASSERT_GE(node, 0);
  EXPECT_EQ(fdt_path_offset(fdt, "/soc/gpio@3000"), node);
  EXPECT_EQ(fdt_first_subnode(fdt, soc), node);
  EXPECT_EQ(fdt_first_property_offset(fdt, node), -FDT_ERR_NOTFOUND);
  EXPECT_EQ(fdt_setprop_u32(fdt, node, "reg", 0x3000), 0);
  EXPECT_GE(fdt_path_offset(fdt, "/soc/uart@2000/deep/deeper"), 0);

  EXPECT_EQ(fdt_add_subnode(fdt, soc, "gpio@3000"), -FDT_ERR_EXISTS);
  // A name without unit address matches the first node of that base name.
  EXPECT_EQ(fdt_add_subnode(fdt, soc, "uart"), -FDT_ERR_EXISTS);
  EXPECT_EQ(fdt_add_subnode(fdt, 0, "soc"), -FDT_ERR_EXISTS);
  EXPECT_EQ(fdt_add_subnode(fdt, 1, "x"), -FDT_ERR_BADOFFSET);
  // Names of any length: padded to a tag.
  EXPECT_GE(fdt_add_subnode_namelen(fdt, 0, "abcdefgh-and-more", 8), 0);
  EXPECT_GE(fdt_path_offset(fdt, "/abcdefgh"), 0);
  EXPECT_EQ(fdt_check_header(fdt), 0);
}

TEST(FdtPack, ShrinksToWhatIsUsed) {
  Blob old = load_fixture("basic");
  Blob b = opened("basic", 4096);
  ASSERT_EQ(fdt_pack(b.data()), 0);
  EXPECT_EQ(fdt_totalsize(b.data()), old.size());
  EXPECT_EQ(memcmp(b.data(), old.data(), old.size()), 0);

  Blob e(4096);
  ASSERT_EQ(fdt_create_empty_tree(e.data(), 4096), 0);
  ASSERT_EQ(fdt_setprop_u32(e.data(), 0, "#address-cells", 2), 0);
  ASSERT_EQ(fdt_pack(e.data()), 0);
  const void *fdt = e.data();
  EXPECT_EQ(fdt_off_mem_rsvmap(fdt), 40u);
  EXPECT_EQ(fdt_off_dt_struct(fdt), 56u);
  EXPECT_EQ(fdt_totalsize(fdt), fdt_off_dt_strings(fdt) + fdt_size_dt_strings(fdt));
  EXPECT_EQ(fdt_totalsize(fdt), 56u + 16 + 16 + 15);
  EXPECT_EQ(fdt_check_header(fdt), 0);
  int len;
  EXPECT_NE(fdt_getprop(fdt, 0, "#address-cells", &len), nullptr);
  // A packed tree is full.
  EXPECT_EQ(fdt_setprop_u32(e.data(), 0, "x", 1), -FDT_ERR_NOSPACE);
}

TEST(FdtSetpropInplace, SameLengthOnly) {
  Blob old = load_fixture("chosen_bootargs");
  Blob b = old.resized(old.size());
  void *fdt = b.data();
  int chosen = fdt_path_offset(fdt, "/chosen");
  ASSERT_EQ(fdt_setprop_inplace_u64(fdt, chosen, "vorel,initrd-end", 0x1122334455667788ull), 0);
  int len;
  const void *v = fdt_getprop(fdt, chosen, "vorel,initrd-end", &len);
  ASSERT_EQ(len, 8);
  EXPECT_EQ(get_be32(v, 0), 0x11223344u);
  EXPECT_EQ(get_be32(v, 4), 0x55667788u);
  // Only those eight bytes changed.
  size_t at = (size_t)(static_cast<const char *>(v) - b.data());
  EXPECT_EQ(memcmp(b.data(), old.data(), at), 0);
  EXPECT_EQ(memcmp(b.data() + at + 8, old.data() + at + 8, old.size() - at - 8), 0);

  EXPECT_EQ(fdt_setprop_inplace_u32(fdt, chosen, "vorel,initrd-end", 1), -FDT_ERR_NOSPACE);
  EXPECT_EQ(fdt_setprop_inplace(fdt, chosen, "bootargs", "x", 2), -FDT_ERR_NOSPACE);
  EXPECT_EQ(fdt_setprop_inplace(fdt, chosen, "bootargs", "root=/dev/vdaXX", 16), -FDT_ERR_NOSPACE);
  EXPECT_EQ(fdt_setprop_inplace_u32(fdt, chosen, "nosuch", 1), -FDT_ERR_NOTFOUND);
  EXPECT_EQ(fdt_setprop_inplace_u32(fdt, 1, "bootargs", 1), -FDT_ERR_BADOFFSET);
  EXPECT_EQ(fdt_setprop_inplace(fdt, chosen, "bootargs", "root=/dev/vdb", 14), 0);
  EXPECT_STREQ(static_cast<const char *>(fdt_getprop(fdt, chosen, "bootargs", nullptr)),
               "root=/dev/vdb");

  // Works on a tree of version 16 as it is.
  Blob v16 = load_fixture("basic_v16");
  EXPECT_EQ(fdt_setprop_inplace_u32(
                v16.data(), fdt_path_offset(v16.data(), "/soc/uart@2000/deep/deeper"), "leaf", 7),
            0);
}

TEST(FdtMemRsv, DeleteFromTheEnd) {
  Blob b = opened("basic", 2048);
  void *fdt = b.data();
  std::vector<std::string> before = contents(fdt);
  uint32_t strings = fdt_off_dt_strings(fdt);
  ASSERT_EQ(fdt_num_mem_rsv(fdt), 2);
  EXPECT_EQ(fdt_del_mem_rsv(fdt, 2), -FDT_ERR_NOTFOUND);
  EXPECT_EQ(fdt_del_mem_rsv(fdt, 1), 0);
  EXPECT_EQ(fdt_num_mem_rsv(fdt), 1);
  uint64_t addr, size;
  EXPECT_EQ(fdt_get_mem_rsv(fdt, 0, &addr, &size), 0);
  EXPECT_EQ(addr, 0x10000000u);
  EXPECT_EQ(fdt_del_mem_rsv(fdt, 0), 0);
  EXPECT_EQ(fdt_num_mem_rsv(fdt), 0);
  EXPECT_EQ(fdt_del_mem_rsv(fdt, 0), -FDT_ERR_NOTFOUND);
  EXPECT_EQ(fdt_off_dt_strings(fdt), strings - 32);
  EXPECT_EQ(contents(fdt), before);
  EXPECT_EQ(fdt_check_header(fdt), 0);

  EXPECT_EQ(fdt_add_mem_rsv(fdt, 0x48000000, 0x1000), 0);
  EXPECT_EQ(fdt_num_mem_rsv(fdt), 1);
  EXPECT_EQ(fdt_get_mem_rsv(fdt, 0, &addr, &size), 0);
  EXPECT_EQ(size, 0x1000u);
  EXPECT_EQ(contents(fdt), before);
}

}  // namespace
