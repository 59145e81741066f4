// memory_start_from_tree over trees built for each case.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "image_decompress.h"
#include "lib/fdt/libfdt.h"

namespace {

// A tree under construction: the root's cell counts and memory nodes.
class tree {
public:
  tree() : buf_(0x4000) { EXPECT_EQ(fdt_create_empty_tree(buf_.data(), buf_.size()), 0); }

  int node(const char *name, int parent = 0) {
    int off = fdt_add_subnode(buf_.data(), parent, name);
    EXPECT_GE(off, 0) << name;
    return off;
  }
  tree &cells(int node, const char *name, std::initializer_list<uint32_t> values) {
    std::vector<uint8_t> bytes;
    for (uint32_t v : values) {
      for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(uint8_t(v >> shift));
    }
    return bytes_prop(node, name, bytes);
  }
  tree &bytes_prop(int node, const char *name, const std::vector<uint8_t> &bytes) {
    EXPECT_EQ(fdt_setprop(buf_.data(), node, name, bytes.data(), int(bytes.size())), 0) << name;
    return *this;
  }
  tree &text(int node, const char *name, const char *value) {
    EXPECT_EQ(fdt_setprop(buf_.data(), node, name, value, int(std::string(value).size() + 1)), 0);
    return *this;
  }
  // A memory node with the given property (reg by default).
  int memory(const char *name, std::initializer_list<uint32_t> entries, const char *prop = "reg",
             int parent = 0) {
    int n = node(name, parent);
    text(n, "device_type", "memory");
    cells(n, prop, entries);
    return n;
  }
  tree &root_cells(uint32_t ac, uint32_t sc) {
    cells(0, "#address-cells", {ac});
    return cells(0, "#size-cells", {sc});
  }
  const void *blob() const { return buf_.data(); }

private:
  std::vector<uint8_t> buf_;
};

const uint32_t GUESS = 0x40000000;

TEST(MemoryStart, NoTreeMeansTheGuess) {
  EXPECT_EQ(memory_start_from_tree(GUESS, nullptr), GUESS);
  // An ATAG list (ATAG_CORE header) is not a tree.
  const uint32_t atags[] = {5, 0x54410001, 0, 0, 0, 0, 0};
  EXPECT_EQ(memory_start_from_tree(GUESS, atags), GUESS);
}

TEST(MemoryStart, UnsupportedCellCountsMeanTheGuess) {
  const struct { uint32_t ac, sc; } cases[] = {{3, 1}, {1, 3}, {0, 1}, {1, 0}, {0xFFFFFFFF, 1}};
  for (const auto &c : cases) {
    tree t;
    t.root_cells(c.ac, c.sc).memory("memory@80000000", {0, 0x80000000, 0, 0x10000000});
    EXPECT_EQ(memory_start_from_tree(GUESS, t.blob()), GUESS) << c.ac << "/" << c.sc;
  }
}

TEST(MemoryStart, OneCellEach) {
  tree t;  // no #address-cells / #size-cells: one cell each
  t.memory("memory@80000000", {0x80000000, 0x20000000});
  EXPECT_EQ(memory_start_from_tree(0x80000000, t.blob()), 0x80000000u);
  EXPECT_EQ(memory_start_from_tree(0x9FFFFFFF, t.blob()), 0x9FFFFFFFu);
  EXPECT_EQ(memory_start_from_tree(0, t.blob()), 0x80000000u);
  EXPECT_EQ(memory_start_from_tree(0xA0000000, t.blob()), 0x80000000u);  // end is exclusive
}

TEST(MemoryStart, LowestBaseIsRoundedUpToTwoMiB) {
  const struct {
    uint32_t base, expected;
  } cases[] = {
      {0x40100000, 0x40200000},  // 1 MiB past a 2 MiB boundary
      {0x40200000, 0x40200000},  // aligned already
      {0x40200001, 0x40400000},
      {0, 0},
  };
  for (const auto &c : cases) {
    tree t;
    t.memory("memory", {c.base, 0x100000});
    EXPECT_EQ(memory_start_from_tree(0x48000000, t.blob()), c.expected) << std::hex << c.base;
  }
}

TEST(MemoryStart, TwoCellsEach) {
  tree t;
  t.root_cells(2, 2);
  t.memory("memory@100000000", {1, 0x00000000, 0, 0x10000000});  // above 4 GiB: ignored
  t.memory("memory@60000000", {0, 0x60000000, 1, 0});            // 4 GiB from 0x60000000
  EXPECT_EQ(memory_start_from_tree(0x60000000, t.blob()), 0x60000000u);
  EXPECT_EQ(memory_start_from_tree(0xF8000000, t.blob()), 0xF8000000u);
  EXPECT_EQ(memory_start_from_tree(0x08000000, t.blob()), 0x60000000u);

  tree high;
  high.root_cells(2, 1);
  high.memory("memory@100000000", {1, 0, 0x10000000});
  EXPECT_EQ(memory_start_from_tree(GUESS, high.blob()), GUESS);  // nothing usable
}

TEST(MemoryStart, UsableMemoryOverridesReg) {
  tree t;
  int n = t.memory("memory", {0x40000000, 0x10000000});
  t.cells(n, "vorel,usable-memory", {0x50000000, 0x1000000});
  EXPECT_EQ(memory_start_from_tree(GUESS, t.blob()), 0x50000000u);

  tree short_usable;  // too short for one entry: the node gives nothing, reg unread
  int m = short_usable.memory("memory", {0x40000000, 0x10000000});
  short_usable.cells(m, "vorel,usable-memory", {0x50000000});
  EXPECT_EQ(memory_start_from_tree(0x48000000, short_usable.blob()), 0x48000000u);
}

TEST(MemoryStart, OnlyExactlyMemoryIsAMemoryNode) {
  for (const char *type : {"memoryx", "memor", "Memory", ""}) {
    tree t;
    int n = t.node("ram");
    t.text(n, "device_type", type).cells(n, "reg", {0x80000000, 0x1000000});
    EXPECT_EQ(memory_start_from_tree(GUESS, t.blob()), GUESS) << type;
  }
  tree deep;  // memory nodes count at any depth
  int bus = deep.node("bus");
  int sub = deep.node("sub", bus);
  deep.memory("memory", {0x80000000, 0x1000000}, "reg", sub);
  EXPECT_EQ(memory_start_from_tree(GUESS, deep.blob()), 0x80000000u);
}

TEST(MemoryStart, SeveralNodesAndEntries) {
  tree t;
  t.memory("memory@90000000", {0x90000000, 0x1000000, 0x70100000, 0x100000});
  t.memory("memory@60000000", {0x60300000, 0x100000});
  EXPECT_EQ(memory_start_from_tree(0x70100000, t.blob()), 0x70100000u);  // second entry
  EXPECT_EQ(memory_start_from_tree(0x60300000, t.blob()), 0x60300000u);  // later node
  EXPECT_EQ(memory_start_from_tree(GUESS, t.blob()), 0x60400000u);       // lowest of all
}

TEST(MemoryStart, EntriesThatSayNothing) {
  tree t;  // size 0, base 0xFFFFFFFF with size 1: no range seen
  t.memory("memory", {0x10000000, 0, 0xFFFFFFFF, 1});
  EXPECT_EQ(memory_start_from_tree(GUESS, t.blob()), GUESS);

  tree partial;  // a trailing partial entry and stray bytes are ignored
  int n = partial.node("memory");
  partial.text(n, "device_type", "memory");
  partial.bytes_prop(n, "reg", {0x80, 0, 0, 0, 0, 0x10, 0, 0, 0x10, 0, 0, 0, 0x12});
  EXPECT_EQ(memory_start_from_tree(GUESS, partial.blob()), 0x80000000u);

  tree no_reg;
  no_reg.text(no_reg.node("memory"), "device_type", "memory");
  EXPECT_EQ(memory_start_from_tree(GUESS, no_reg.blob()), GUESS);
}

TEST(RootCellCount, DefaultsToOne) {
  tree t;
  EXPECT_EQ(root_cell_count(t.blob(), "#address-cells"), 1u);
  t.bytes_prop(0, "#size-cells", {0, 0, 2});  // shorter than a cell
  EXPECT_EQ(root_cell_count(t.blob(), "#size-cells"), 1u);
  t.cells(0, "#address-cells", {2, 7});
  EXPECT_EQ(root_cell_count(t.blob(), "#address-cells"), 2u);
}

}  // namespace
