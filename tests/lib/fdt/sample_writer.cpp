// Writes device trees built with the write functions, for the peer check by dtc and
// fdtget (check_written_trees.sh): a new tree and a copied one with "/chosen" filled the
// way the UEFI stub fills it, and QEMU's virt tree with nodes and properties added.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "tests/lib/fdt/blob.h"
#include "tests/lib/fdt/fdt_api.h"

namespace {

// Every output tree is built in a buffer of this size, 2 MiB, which leaves room for edits to grow
// it. fdt_pack then cuts the tree down before it is written.
constexpr int TREE_SIZE = 0x200000;

int failures = 0;

// Only negative results count as failures, so a node offset from fdt_add_subnode can be passed as
// it is. The run goes on after a failure, and main turns the count into the exit status.
void expect_ok(int err, const char *what) {
  if (err < 0) {
    fprintf(stderr, "sample_writer: %s failed: %d\n", what, err);
    failures++;
  }
}

// The length comes from the tree's header, not from the buffer, so pack the tree first or the file
// includes its free space.
void write_tree(const std::string &dir, const char *name, const void *fdt) {
  std::string path = dir + "/" + name;
  FILE *f = fopen(path.c_str(), "wb");
  if (!f || fwrite(fdt, 1, fdt_totalsize(fdt), f) != fdt_totalsize(fdt)) {
    fprintf(stderr, "sample_writer: cannot write %s\n", path.c_str());
    exit(1);
  }
  fclose(f);
}

void setprop_u64(void *fdt, int node, const char *name, uint64_t v) {
  expect_ok(fdt_setprop_u64(fdt, node, name, v), name);
}

// "/chosen" as the stub writes it: command line, initrd range, system table, and
// placeholders that are then rewritten in place.
void fill_chosen(void *fdt, const char *cmdline, uint64_t initrd, uint64_t initrd_size) {
  // Counts down because deleting an entry moves the later ones forward; the indices still to be
  // visited stay valid. A negative count skips the loop.
  for (int n = fdt_num_mem_rsv(fdt) - 1; n >= 0; n--)
    fdt_del_mem_rsv(fdt, n);
  int chosen = fdt_subnode_offset(fdt, 0, "chosen");
  if (chosen < 0)
    chosen = fdt_add_subnode(fdt, 0, "chosen");
  expect_ok(chosen, "chosen");
  // A null or empty command line leaves an existing bootargs as it was. The added 1 stores the
  // terminating zero.
  if (cmdline && *cmdline)
    expect_ok(fdt_setprop(fdt, chosen, "bootargs", cmdline, (int)strlen(cmdline) + 1), "bootargs");
  if (initrd_size) {
    setprop_u64(fdt, chosen, "vorel,initrd-start", initrd);
    // The end is exclusive: 0xfff00000 + 0x200000 gives 0x100100000, which no longer fits in 32
    // bits.
    setprop_u64(fdt, chosen, "vorel,initrd-end", initrd + initrd_size);
  }
  setprop_u64(fdt, chosen, "vorel,uefi-system-table", 0x5f6e7000);
  // The all-ones placeholders fix each property's length, 8 bytes here and 4 for the u32 ones, so
  // the real values can replace them without resizing the tree.
  setprop_u64(fdt, chosen, "vorel,uefi-mmap-start", ~0ull);
  expect_ok(fdt_setprop_u32(fdt, chosen, "vorel,uefi-mmap-size", ~0u), "mmap-size");
  expect_ok(fdt_setprop_u32(fdt, chosen, "vorel,uefi-mmap-desc-size", ~0u), "desc-size");
  expect_ok(fdt_setprop_u32(fdt, chosen, "vorel,uefi-mmap-desc-ver", ~0u), "desc-ver");
  expect_ok(fdt_pack(fdt), "pack");

  // Looked up again in the packed tree. The in-place setters below need properties of the same
  // width as their values, and the tree needs no second pack after them.
  chosen = fdt_path_offset(fdt, "/chosen");
  expect_ok(fdt_setprop_inplace_u64(fdt, chosen, "vorel,uefi-mmap-start", 0x5e000000),
            "inplace mmap-start");
  expect_ok(fdt_setprop_inplace_u32(fdt, chosen, "vorel,uefi-mmap-size", 0x1e0),
            "inplace mmap-size");
  expect_ok(fdt_setprop_inplace_u32(fdt, chosen, "vorel,uefi-mmap-desc-size", 0x30),
            "inplace desc-size");
  expect_ok(fdt_setprop_inplace_u32(fdt, chosen, "vorel,uefi-mmap-desc-ver", 1),
            "inplace desc-ver");
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: sample_writer OUTDIR\n");
    return 2;
  }
  std::string dir = argv[1];

  Blob fresh(TREE_SIZE);
  expect_ok(fdt_create_empty_tree(fresh.data(), TREE_SIZE), "create");
  expect_ok(fdt_setprop_u32(fresh.data(), 0, "#address-cells", 2), "#address-cells");
  expect_ok(fdt_setprop_u32(fresh.data(), 0, "#size-cells", 2), "#size-cells");
  fill_chosen(fresh.data(), "console=ttyAMA0 root=/dev/vda", 0xfff00000ull, 0x200000);
  write_tree(dir, "fresh.dtb", fresh.data());

  Blob old = load_fixture("chosen_bootargs");
  Blob copied(TREE_SIZE);
  // Opening into the larger buffer makes totalsize equal TREE_SIZE, which gives the edits their
  // free space.
  expect_ok(fdt_open_into(old.data(), copied.data(), TREE_SIZE), "open_into");
  // With these arguments the fixture's own bootargs survives and no initrd properties are added.
  fill_chosen(copied.data(), "", 0, 0);
  write_tree(dir, "copied.dtb", copied.data());

  Blob virt = load_fixture("virt");
  Blob edited(TREE_SIZE);
  void *fdt = edited.data();
  expect_ok(fdt_open_into(virt.data(), fdt, TREE_SIZE), "open_into virt");
  int node = fdt_add_subnode(fdt, fdt_path_offset(fdt, "/chosen"), "vorel-test@0");
  expect_ok(node, "add_subnode");
  expect_ok(fdt_setprop_string(fdt, node, "compatible", "vorel,test"), "compatible");
  expect_ok(fdt_setprop_u32(fdt, node, "reg", 0), "reg");
  // Looked up only after the new node and its properties are in, since inserting them can shift
  // the offsets of later nodes.
  int mem = fdt_path_offset(fdt, "/memory@40000000");
  // Two big-endian 64-bit numbers: start 0x40000000 and size 0x08000000, which is 128 MiB.
  static const unsigned char usable[16] = {0, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0x08, 0, 0, 0};
  expect_ok(fdt_setprop(fdt, mem, "vorel,usable-memory", usable, sizeof(usable)), "usable");
  // Set after the last use of mem, because growing the root's properties shifts the nodes behind
  // them. The root itself stays at offset 0.
  expect_ok(fdt_setprop_string(fdt, 0, "model", "vorel edited virt"), "model");
  expect_ok(fdt_pack(fdt), "pack virt");
  write_tree(dir, "virt-edited.dtb", fdt);

  return failures ? 1 : 0;
}
