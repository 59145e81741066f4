// libFuzzer target: check, walk and read a tree, copy it with fdt_open_into, edit the copy
// (setprop, add_subnode, setprop_inplace, del_mem_rsv) and pack it. The input either is a
// tree (first byte with bit 7 set) or patches bytes of one of the compiled fixtures, so
// that short runs reach deep into sound-looking trees; a new empty tree is one of them. Trees live
// in buffers of exactly totalsize bytes, so AddressSanitizer sees any access outside the tree.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/lib/fdt/blob.h"
#include "tests/lib/fdt/fdt_api.h"

namespace {

std::vector<Blob> *bases;

// Reads the input from the front, giving zeros once it is used up.
struct Input {
  const uint8_t *data;
  size_t size;
  uint8_t byte() {
    if (!size)
      return 0;
    size--;
    return *data++;
  }
};

void require(bool ok) {
  if (!ok)
    __builtin_trap();
}

// Visits every node and property the walk reaches; returns the node offsets found.
std::vector<int> walk(const void *fdt) {
  std::vector<int> nodes;
  int depth = 0;
  for (int node = 0; node >= 0 && depth >= 0 && nodes.size() < 4096;
       node = fdt_next_node(fdt, node, &depth)) {
    int len;
    const char *name = fdt_get_name(fdt, node, &len);
    require(!name || (int)strlen(name) == len);
    nodes.push_back(node);
    int prop;
    fdt_for_each_property_offset(prop, fdt, node) {
      const char *pname = nullptr;
      int plen;
      const void *v = fdt_getprop_by_offset(fdt, prop, &pname, &plen);
      if (v && pname) {
        int len2;
        const void *v2 = fdt_getprop(fdt, node, pname, &len2);
        // The first property of that name; its value lies inside the tree.
        require(v2 && len2 >= 0);
        require((const char *)v2 + len2 <= (const char *)fdt + fdt_totalsize(fdt));
      }
    }
    if (name)
      fdt_subnode_offset(fdt, node, name);
    fdt_first_subnode(fdt, node);
  }
  for (int node = fdt_next_node(fdt, -1, nullptr), i = 0; node >= 0 && i < 4096;
       node = fdt_next_node(fdt, node, nullptr), i++)
    fdt_next_subnode(fdt, node);
  for (const char *path : {"/", "/chosen", "/n", "/soc/uart", "serial0", "serial0/x", "notpath",
                           "unterminated", "/memory@80000000"})
    fdt_path_offset(fdt, path);
  int n = fdt_num_mem_rsv(fdt);
  for (int i = 0; i <= n && i < 64; i++) {
    uint64_t a, s;
    fdt_get_mem_rsv(fdt, i, &a, &s);
  }
  return nodes;
}

// Node offsets in document order.
std::vector<int> node_offsets(const void *fdt) {
  std::vector<int> nodes;
  for (int node = fdt_next_node(fdt, -1, nullptr); node >= 0 && nodes.size() < 4096;
       node = fdt_next_node(fdt, node, nullptr))
    nodes.push_back(node);
  if (nodes.empty())
    nodes.push_back(0);
  return nodes;
}

void edit(void *fdt, Input &in) {
  std::vector<int> nodes = node_offsets(fdt);
  static const char *const names[] = {"a", "p", "bootargs", "reg", "cells", "new", "z"};
  for (int step = 0; step < 8; step++) {
    uint8_t op = in.byte();
    int node = nodes[in.byte() % nodes.size()];
    const char *name = names[op % 7];
    uint8_t value[64];
    uint8_t len = in.byte() % sizeof(value);
    for (uint8_t i = 0; i < len; i++)
      value[i] = in.byte();
    int err;
    switch ((op >> 3) % 6) {
      case 0:
        err = fdt_setprop(fdt, node, name, value, len);
        break;
      case 1:
        err = fdt_add_subnode(fdt, node, name);
        break;
      case 2: {
        int oldlen;
        err = fdt_getprop(fdt, node, name, &oldlen)
                  ? fdt_setprop_inplace(fdt, node, name, value, oldlen < len ? oldlen : len)
                  : 0;
        break;
      }
      case 3:
        err = fdt_del_mem_rsv(fdt, op >> 6);
        break;
      case 4:
        err = fdt_add_mem_rsv(fdt, (uint64_t)value[0] << 32 | len, op);
        break;
      default:
        err = fdt_pack(fdt);
        break;
    }
    // An edit that succeeds leaves a tree that passes the header check.
    if (err >= 0)
      require(fdt_check_header(fdt) == 0);
    // Node offsets move with edits: look the nodes up again.
    if (err >= 0)
      nodes = node_offsets(fdt);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  bases = new std::vector<Blob>;
  for (const char *name : {"small", "basic", "basic_v16", "chosen_bootargs", "zeros", "empty_root"})
    bases->push_back(load_fixture(name));
  Blob empty(128);
  fdt_create_empty_tree(empty.data(), 128);
  bases->push_back(std::move(empty));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Input in{data, size};
  uint8_t mode = in.byte();
  Blob tree;
  if (mode & 0x80) {
    tree = Blob(in.data, in.size);
    in.size = 0;
  } else {
    const Blob &base = (*bases)[mode % bases->size()];
    tree = Blob(base.data(), base.size());
    // Up to 16 byte patches: offset (two bytes, wrapping), value.
    for (int i = (mode >> 3) & 15; i > 0; i--) {
      size_t at = ((size_t)in.byte() << 8 | in.byte()) % base.size();
      tree.data()[at] = (char)in.byte();
    }
  }
  if (tree.size() < sizeof(fdt_header) || fdt_check_header(tree.data()) != 0)
    return 0;
  // Only the tree's own bytes are given to the library.
  if (fdt_totalsize(tree.data()) > tree.size())
    return 0;
  tree = tree.resized(fdt_totalsize(tree.data()));
  walk(tree.data());

  // Into a buffer of its own, or in place in a larger copy of the tree.
  uint8_t room = in.byte();
  Blob copy = tree.resized(fdt_totalsize(tree.data()) + (size_t)(room & 0x7f) * 4);
  const void *from = room & 0x80 ? copy.data() : tree.data();
  if (fdt_open_into(from, copy.data(), (int)copy.size()) != 0)
    return 0;
  require(fdt_check_header(copy.data()) == 0);
  require(fdt_totalsize(copy.data()) == copy.size());
  walk(copy.data());
  edit(copy.data(), in);
  require(fdt_pack(copy.data()) != 0 || fdt_totalsize(copy.data()) <= copy.size());
  walk(copy.data());
  return 0;
}
