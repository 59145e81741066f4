// Read functions on well-formed trees: paths, subnodes, properties, the node walk and the
// memory-reservation block.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "tests/lib/fdt/blob.h"
#include "tests/lib/fdt/fdt_api.h"

namespace {

// Each test gets its own freshly loaded "basic" tree, so nothing carries over between tests.
class FdtRead : public ::testing::Test {
protected:
  Blob blob = load_fixture("basic");
  // Points into blob's buffer, so it must be declared after blob: members are initialised in order
  // of declaration.
  const void *fdt = blob.data();

  int path(const char *p) { return fdt_path_offset(fdt, p); }
  // A null name becomes "<error>", because building a std::string from a null pointer is
  // undefined; a failed lookup then shows up as a plain mismatch.
  std::string name(int offset) {
    const char *n = fdt_get_name(fdt, offset, nullptr);
    return n ? n : "<error>";
  }
};

TEST_F(FdtRead, PathOffsets) {
  EXPECT_EQ(path("/"), 0);
  EXPECT_EQ(name(path("/chosen")), "chosen");
  EXPECT_EQ(name(path("/soc/uart@2000/deep/deeper")), "deeper");
  // Repeated and trailing slashes are ignored.
  EXPECT_EQ(path("//soc///uart@2000/"), path("/soc/uart@2000"));
  // A name without unit address matches the first node with that base name.
  EXPECT_EQ(path("/soc/uart"), path("/soc/uart@1000"));
  EXPECT_EQ(path("/memory"), path("/memory@80000000"));
  // A unit address must match exactly.
  EXPECT_EQ(path("/soc/uart@10"), -FDT_ERR_NOTFOUND);
  EXPECT_EQ(path("/nosuch"), -FDT_ERR_NOTFOUND);
  EXPECT_EQ(path("/chosen/nosuch"), -FDT_ERR_NOTFOUND);
  // The parent is found here and only the last component is missing; the error is the same as for
  // a missing first component.
  EXPECT_EQ(path("/soc/uart@1000/x"), -FDT_ERR_NOTFOUND);
  // Length 7 covers just "/chosen", so the characters after it must not be looked at.
  EXPECT_EQ(fdt_path_offset_namelen(fdt, "/chosenXYZ", 7), path("/chosen"));
}

TEST_F(FdtRead, Aliases) {
  EXPECT_EQ(path("serial0"), path("/soc/uart@1000"));
  EXPECT_STREQ(fdt_get_alias(fdt, "serial0"), "/soc/uart@1000");
  // A path without a leading slash starts with an alias. An unknown alias gives -FDT_ERR_BADPATH,
  // while a missing node under "/" gives -FDT_ERR_NOTFOUND.
  EXPECT_EQ(path("nosuchalias"), -FDT_ERR_BADPATH);
  EXPECT_EQ(path(""), -FDT_ERR_BADPATH);
  EXPECT_EQ(path("notpath"), -FDT_ERR_BADPATH);
  EXPECT_EQ(fdt_get_alias(fdt, "nosuch"), nullptr);
}

TEST_F(FdtRead, SubnodeOffsets) {
  int soc = path("/soc");
  // Stops here on an error code, which would otherwise be passed on as a parent offset; 0 is
  // excluded too, as it is the root.
  ASSERT_GT(soc, 0);
  EXPECT_EQ(fdt_subnode_offset(fdt, soc, "uart@2000"), path("/soc/uart@2000"));
  EXPECT_EQ(fdt_subnode_offset(fdt, 0, "soc"), soc);
  // Only direct children count.
  EXPECT_EQ(fdt_subnode_offset(fdt, 0, "deep"), -FDT_ERR_NOTFOUND);
  EXPECT_EQ(fdt_subnode_offset(fdt, soc, "deep"), -FDT_ERR_NOTFOUND);
  EXPECT_EQ(fdt_subnode_offset_namelen(fdt, soc, "uart@2000 trailing", 9), path("/soc/uart@2000"));
  // Offsets that are not a node.
  EXPECT_EQ(fdt_subnode_offset(fdt, 3, "soc"), -FDT_ERR_BADOFFSET);
  // A property's offset is aligned and inside the block, so only a look at the tag there can
  // refuse it. Offset 3 is misaligned and 1 << 20 lies past the end.
  EXPECT_EQ(fdt_subnode_offset(fdt, fdt_first_property_offset(fdt, 0), "soc"), -FDT_ERR_BADOFFSET);
  EXPECT_EQ(fdt_subnode_offset(fdt, 1 << 20, "soc"), -FDT_ERR_BADOFFSET);
}

TEST_F(FdtRead, Names) {
  // Starts at -1 so that a length the library never wrote cannot pass for the root's 0.
  int len = -1;
  EXPECT_STREQ(fdt_get_name(fdt, 0, &len), "");
  EXPECT_EQ(len, 0);
  EXPECT_STREQ(fdt_get_name(fdt, path("/memory@80000000"), &len), "memory@80000000");
  EXPECT_EQ(len, 15);
  EXPECT_EQ(fdt_get_name(fdt, 2, &len), nullptr);
  // On failure the length pointer carries the error code, since the null result cannot.
  EXPECT_EQ(len, -FDT_ERR_BADOFFSET);
}

TEST_F(FdtRead, GetProp) {
  int len = -1;
  const char *model = static_cast<const char *>(fdt_getprop(fdt, 0, "model", &len));
  ASSERT_NE(model, nullptr);
  // The 14 characters of the text plus its terminating zero, which is part of the value.
  EXPECT_EQ(len, 15);
  EXPECT_STREQ(model, "fdt test board");

  const void *reg = fdt_getprop(fdt, path("/memory@80000000"), "reg", &len);
  ASSERT_EQ(len, 8);
  EXPECT_EQ(get_be32(reg, 0), 0x80000000u);
  EXPECT_EQ(get_be32(reg, 4), 0x20000000u);

  // An empty property has a value pointer and length 0.
  EXPECT_NE(fdt_getprop(fdt, path("/chosen"), "empty", &len), nullptr);
  EXPECT_EQ(len, 0);

  // Values are 4-byte aligned only; 64-bit cells are read byte-safely.
  const void *wide = fdt_getprop(fdt, path("/soc"), "wide", &len);
  ASSERT_EQ(len, 8);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 4, 0u);
  EXPECT_EQ(fdt64_ld(static_cast<const fdt64_t *>(wide)), 0x1122334455667788ull);

  // Property names match whole names only.
  EXPECT_EQ(fdt_getprop(fdt, 0, "mode", &len), nullptr);
  EXPECT_EQ(len, -FDT_ERR_NOTFOUND);
  EXPECT_EQ(fdt_getprop(fdt, 0, "model2", &len), nullptr);
  EXPECT_EQ(len, -FDT_ERR_NOTFOUND);
  // Only the first 5 characters, "model", are the name to look for.
  EXPECT_NE(fdt_getprop_namelen(fdt, 0, "modelXX", 5, &len), nullptr);
  EXPECT_EQ(len, 15);
  // A subnode's property is not the parent's.
  EXPECT_EQ(fdt_getprop(fdt, 0, "bootargs", &len), nullptr);
  EXPECT_EQ(len, -FDT_ERR_NOTFOUND);
  EXPECT_EQ(fdt_getprop(fdt, 5, "model", &len), nullptr);
  EXPECT_EQ(len, -FDT_ERR_BADOFFSET);
  // The length pointer may be null, and the value found is the same.
  EXPECT_EQ(fdt_getprop(fdt, 0, "model", nullptr), model);
}

TEST_F(FdtRead, PropertyIteration) {
  std::vector<std::string> names;
  std::vector<int> lens;
  int offset;
  fdt_for_each_property_offset(offset, fdt, 0) {
    const char *n = nullptr;
    int len = -1;
    const void *v = fdt_getprop_by_offset(fdt, offset, &n, &len);
    // Must come before the push_back below, which would build a string from n even if it were
    // still null.
    ASSERT_NE(v, nullptr);
    names.push_back(n);
    lens.push_back(len);
    // Looking the name up again must lead to the very same bytes, not just an equal value.
    EXPECT_EQ(fdt_getprop(fdt, 0, n, nullptr), v);
  }
  // The loop ends on any negative offset; this code tells a normal end of the list from a damaged
  // structure.
  EXPECT_EQ(offset, -FDT_ERR_NOTFOUND);
  EXPECT_EQ(names,
            (std::vector<std::string>{"#address-cells", "#size-cells", "model", "compatible"}));
  EXPECT_EQ(lens, (std::vector<int>{4, 4, 15, 23}));
  // A node without properties.
  EXPECT_EQ(fdt_first_property_offset(fdt, path("/soc/uart@2000/deep")), -FDT_ERR_NOTFOUND);
  EXPECT_EQ(fdt_first_property_offset(fdt, 1), -FDT_ERR_BADOFFSET);
  // Offset 0 holds the root's begin tag, not a property, so there is nothing to step on from.
  EXPECT_EQ(fdt_next_property_offset(fdt, 0), -FDT_ERR_BADOFFSET);
  int len = 0;
  EXPECT_EQ(fdt_getprop_by_offset(fdt, 0, nullptr, &len), nullptr);
  EXPECT_EQ(len, -FDT_ERR_BADOFFSET);
}

TEST_F(FdtRead, NodeWalkInDocumentOrder) {
  std::vector<std::string> seen;
  int depth = 0;
  int offset = 0;
  seen.push_back(name(offset) + ":" + std::to_string(depth));
  // Nodes below the root have depth 1 or more, so the depth test ends the walk once the root is
  // closed, even though the offset returned then is not negative.
  while ((offset = fdt_next_node(fdt, offset, &depth)) >= 0 && depth > 0)
    seen.push_back(name(offset) + ":" + std::to_string(depth));
  EXPECT_EQ(seen, (std::vector<std::string>{":0", "aliases:1", "chosen:1", "memory@80000000:1",
                                            "soc:1", "uart@1000:2", "uart@2000:2", "deep:3",
                                            "deeper:4", "uart:2"}));
  // The walk leaves the root: depth -1, at the offset after the root's end tag.
  EXPECT_EQ(depth, -1);
  // The last 4 bytes of the structure block are the end tag, which directly follows the root's
  // end-of-node tag.
  EXPECT_EQ(offset, (int)fdt_size_dt_struct(fdt) - 4);

  // Without depth tracking, from -1: the root first, then every node at any depth.
  std::vector<std::string> flat;
  for (offset = fdt_next_node(fdt, -1, nullptr); offset >= 0;
       offset = fdt_next_node(fdt, offset, nullptr))
    flat.push_back(name(offset));
  // The same ten nodes as in the walk above.
  EXPECT_EQ(flat.size(), 10u);
  EXPECT_EQ(flat.front(), "");
  EXPECT_EQ(flat.back(), "uart");
  // With no depth to stop it, the walk runs on to the end tag and reports that as not found.
  EXPECT_EQ(offset, -FDT_ERR_NOTFOUND);
  EXPECT_EQ(fdt_next_node(fdt, 1, nullptr), -FDT_ERR_BADOFFSET);
}

TEST_F(FdtRead, Subnodes) {
  std::vector<std::string> children;
  int node;
  // "deep" and "deeper" lie below uart@2000 and must be stepped over.
  fdt_for_each_subnode(node, fdt, path("/soc")) children.push_back(name(node));
  EXPECT_EQ(children, (std::vector<std::string>{"uart@1000", "uart@2000", "uart"}));
  EXPECT_EQ(fdt_first_subnode(fdt, path("/chosen")), -FDT_ERR_NOTFOUND);
}

TEST_F(FdtRead, MemoryReservations) {
  EXPECT_EQ(fdt_num_mem_rsv(fdt), 2);
  uint64_t addr = 1, size = 1;
  EXPECT_EQ(fdt_get_mem_rsv(fdt, 0, &addr, &size), 0);
  EXPECT_EQ(addr, 0x10000000u);
  EXPECT_EQ(size, 0x4000u);
  EXPECT_EQ(fdt_get_mem_rsv(fdt, 1, &addr, &size), 0);
  // This address and the next size do not fit in 32 bits, so both halves of each field have to be
  // read.
  EXPECT_EQ(addr, 0x123456789ull);
  EXPECT_EQ(size, 0x200000000ull);
  // The terminating entry is readable; entries outside the tree are not.
  EXPECT_EQ(fdt_get_mem_rsv(fdt, 2, &addr, &size), 0);
  // size held 0x200000000 from the call before, so the zero was really read from the entry.
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(fdt_get_mem_rsv(fdt, -1, &addr, &size), -FDT_ERR_BADOFFSET);
  EXPECT_EQ(fdt_get_mem_rsv(fdt, 1 << 20, &addr, &size), -FDT_ERR_BADOFFSET);
  EXPECT_EQ(fdt_num_mem_rsv(load_fixture("small").data()), 0);
}

TEST_F(FdtRead, Strings) {
  int len = 0;
  EXPECT_STREQ(fdt_get_string(fdt, 0, &len), "#address-cells");
  // String lengths leave out the terminating zero, unlike the lengths of text values such as
  // "model".
  EXPECT_EQ(len, 14);
  EXPECT_EQ(fdt_get_string(fdt, -1, &len), nullptr);
  EXPECT_EQ(len, -FDT_ERR_BADOFFSET);
  // An offset equal to the block's size is the first one outside it.
  EXPECT_EQ(fdt_get_string(fdt, (int)fdt_size_dt_strings(fdt), &len), nullptr);
  EXPECT_EQ(len, -FDT_ERR_BADOFFSET);
}

// A version 16 header has no structure size field, so the library must do these lookups without
// one.
TEST(FdtReadVersion16, SameTreeReadsTheSame) {
  Blob b = load_fixture("basic_v16");
  const void *fdt = b.data();
  int len = 0;
  int uart = fdt_path_offset(fdt, "/soc/uart@2000/deep/deeper");
  ASSERT_GE(uart, 0);
  const void *leaf = fdt_getprop(fdt, uart, "leaf", &len);
  ASSERT_EQ(len, 4);
  EXPECT_EQ(get_be32(leaf, 0), 1u);
  const void *wide = fdt_getprop(fdt, fdt_path_offset(fdt, "/soc"), "wide", &len);
  ASSERT_EQ(len, 8);
  EXPECT_EQ(fdt64_ld(static_cast<const fdt64_t *>(wide)), 0x1122334455667788ull);
  EXPECT_EQ(fdt_num_mem_rsv(fdt), 2);
}

}  // namespace
