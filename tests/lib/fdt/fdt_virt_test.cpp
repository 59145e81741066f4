// QEMU's virt board tree as a real-world input: every node the walk finds is found again by
// its path, and every property by its name.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "tests/lib/fdt/blob.h"
#include "tests/lib/fdt/fdt_api.h"

namespace {

TEST(FdtVirt, EveryNodeByPathAndEveryPropertyByName) {
  Blob b = load_fixture("virt");
  const void *fdt = b.data();
  ASSERT_EQ(fdt_check_header(fdt), 0);

  // Names from the root down to the current node; the index is the depth.
  std::vector<std::string> stack;
  int nodes = 0, props = 0;
  int depth = 0;
  for (int node = 0; node >= 0 && depth >= 0; node = fdt_next_node(fdt, node, &depth)) {
    if (depth < 0)
      break;
    // Drops the previous node's name and any below the new depth. After "/a/b" (depth 2) a node at
    // depth 1 keeps only the root's entry before its own name is added.
    stack.resize((size_t)depth);
    stack.push_back(fdt_get_name(fdt, node, nullptr));
    std::string path;
    // Starts at 1 because the root's name is empty.
    for (size_t i = 1; i < stack.size(); i++)
      path += "/" + stack[i];
    if (path.empty())
      path = "/";
    SCOPED_TRACE(path);
    EXPECT_EQ(fdt_path_offset(fdt, path.c_str()), node);
    nodes++;

    int prop;
    fdt_for_each_property_offset(prop, fdt, node) {
      const char *name = nullptr;
      // Different starting values, so two lengths left unwritten cannot compare equal.
      int len = -1, len2 = -2;
      const void *value = fdt_getprop_by_offset(fdt, prop, &name, &len);
      ASSERT_NE(value, nullptr);
      EXPECT_EQ(fdt_getprop(fdt, node, name, &len2), value) << name;
      EXPECT_EQ(len2, len);
      props++;
    }
    EXPECT_EQ(prop, -FDT_ERR_NOTFOUND);
  }
  // Lower bounds, so that a walk ending early cannot pass by checking almost nothing.
  EXPECT_GT(nodes, 20);
  EXPECT_GT(props, 100);
}

TEST(FdtVirt, MemoryNodeAndChosen) {
  Blob b = load_fixture("virt");
  const void *fdt = b.data();
  int len = 0;
  const void *ac = fdt_getprop(fdt, 0, "#address-cells", &len);
  ASSERT_EQ(len, 4);
  EXPECT_EQ(get_be32(ac, 0), 2u);

  int mem = fdt_path_offset(fdt, "/memory@40000000");
  ASSERT_GE(mem, 0);
  EXPECT_STREQ(static_cast<const char *>(fdt_getprop(fdt, mem, "device_type", &len)), "memory");
  const void *reg = fdt_getprop(fdt, mem, "reg", &len);
  // Two cells of address and two of size, 4 bytes each; the high cells are zero and the size is
  // 256 MiB.
  ASSERT_EQ(len, 16);
  EXPECT_EQ(get_be32(reg, 0), 0u);
  EXPECT_EQ(get_be32(reg, 4), 0x40000000u);
  EXPECT_EQ(get_be32(reg, 8), 0u);
  EXPECT_EQ(get_be32(reg, 12), 256u << 20);
  EXPECT_GE(fdt_subnode_offset(fdt, 0, "chosen"), 0);
  EXPECT_EQ(fdt_num_mem_rsv(fdt), 0);
}

}  // namespace
