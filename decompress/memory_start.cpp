// memory_start_from_tree: checks the guessed start of RAM against the device tree's memory
// nodes. Runs before the GOT fix-up and before the zero-initialised data is cleared, so it
// keeps everything in registers and on the stack and uses no global data.
#include "byte_order.h"
#include "image_decompress.h"
#include "image_layout.h"
#include "lib/fdt/libfdt.h"
#include "lib/runtime.h"

namespace {

// Walks the tree's memory nodes and returns the guess unchanged as soon as one range contains it,
// or when the tree gives nothing usable. Otherwise the lowest base seen, rounded up to
// MEM_START_ALIGN, replaces the guess.
const uint32_t FDT_MAGIC_WORD = 0xD00DFEED;
const uint32_t NO_RANGE_SEEN = 0xFFFFFFFF;

}  // namespace

extern "C" uint32_t root_cell_count(const void *tree, const char *name) {
  int root = fdt_path_offset(tree, "/");
  if (root < 0)
    return 1;
  int len = 0;
  const void *value = fdt_getprop(tree, root, name, &len);
  if (value == nullptr || len < 4)
    return 1;
  return load_be32(value);
}

extern "C" uint32_t memory_start_from_tree(uint32_t guess, const void *tree) {
  if (tree == nullptr)
    return guess;
  if (load_be32(tree) != FDT_MAGIC_WORD)
    return guess;
  uint32_t ac = root_cell_count(tree, "#address-cells");
  uint32_t sc = root_cell_count(tree, "#size-cells");
  // One or two cells fit the 64-bit arithmetic below.
  if (ac == 0 || ac > 2 || sc == 0 || sc > 2)
    return guess;
  int node = fdt_next_node(tree, -1, nullptr);
  if (node < 0)
    return guess;

  const uint32_t entry_cells = ac + sc;
  uint32_t min = NO_RANGE_SEEN;
  for (; node >= 0; node = fdt_next_node(tree, node, nullptr)) {
    const char *type = static_cast<const char *>(fdt_getprop(tree, node, "device_type", nullptr));
    if (type == nullptr || strcmp(type, "memory") != 0)
      continue;
    int len = 0;
    const void *prop = fdt_getprop(tree, node, "vorel,usable-memory", &len);
    if (prop == nullptr)
      prop = fdt_getprop(tree, node, "reg", &len);
    if (prop == nullptr)
      continue;
    const uint32_t cells = static_cast<uint32_t>(len) / 4;
    const uint8_t *entry = static_cast<const uint8_t *>(prop);
    // used never passes cells, so the unsigned difference cannot wrap. A trailing partial entry is
    // ignored: 7 cells with 3 per entry give two entries.
    for (uint32_t used = 0; cells - used >= entry_cells;
         used += entry_cells, entry += 4 * entry_cells) {
      const uint8_t *size_cells = entry + 4 * ac;
      uint64_t size = load_be32(size_cells);
      if (sc == 2)
        size = (size << 32) | load_be32(size_cells + 4);
      if (size == 0)
        continue;
      // A non-zero high word puts the base at or above 4 GiB, out of reach of a 32-bit guess.
      if (ac == 2 && load_be32(entry) != 0)
        continue;
      uint32_t base = load_be32(entry + 4 * (ac - 1));
      // Added in 64 bits: base 0x80000000 with size 0x80000000 ends at 0x100000000, which would
      // wrap to 0.
      if (base <= guess && uint64_t(guess) < uint64_t(base) + size)
        return guess;
      if (base < min)
        min = base;
    }
  }
  if (min == NO_RANGE_SEEN)
    return guess;
  // Subtracting first keeps an aligned base as it is, and a base of 0 wraps to all ones and back
  // to 0.
  return ((min - 1) | (MEM_START_ALIGN - 1)) + 1;
}
