// Differential libFuzzer target: the same tree read, copied and edited by this library and
// by Debian's libfdt must give the same record (diff_transcript.h), except where this
// library deliberately differs (fdt_hardening_test.cpp). Inputs are built as in fuzz_fdt.
#include <libfdt.h>
#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "tests/lib/fdt/blob.h"

std::string tree_transcript(const void *fdt, const uint8_t *ops, size_t nops, bool edits);
std::string vfdt_tree_transcript(const void *fdt, const uint8_t *ops, size_t nops, bool edits);
extern "C" int vfdt_check_header(const void *fdt);

namespace {

std::vector<Blob> *bases;

// Trees on which libfdt itself misbehaves, so they are not compared: a property whose
// length wraps the offset arithmetic (libfdt reports a negative length), a reservation
// list without end (its fdt_open_into copies a negative size), an alias value that is not
// a terminated full path (read past its end).
bool libfdt_misbehaves(const void *fdt) {
  if (fdt_num_mem_rsv(fdt) < 0)
    return true;
  const char *s = (const char *)fdt + fdt_off_dt_struct(fdt);
  uint32_t size = fdt_version(fdt) >= 17 ? fdt_size_dt_struct(fdt)
                                         : fdt_totalsize(fdt) - fdt_off_dt_struct(fdt);
  for (uint32_t off = 0; off + 8 <= size; off += 4) {
    if (get_be32(s, off) == FDT_PROP && get_be32(s, off + 4) >= 0x80000000u)
      return true;
  }
  int aliases = fdt_path_offset(fdt, "/aliases");
  int prop;
  fdt_for_each_property_offset(prop, fdt, aliases) {
    int len;
    const char *v = (const char *)fdt_getprop_by_offset(fdt, prop, nullptr, &len);
    if (v && (len < 2 || v[0] != '/' || !memchr(v, 0, (size_t)len)))
      return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  bases = new std::vector<Blob>;
  for (const char *name : {"small", "basic", "basic_v16", "chosen_bootargs", "zeros", "empty_root"})
    bases->push_back(load_fixture(name));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1)
    return 0;
  uint8_t mode = data[0];
  data++, size--;
  Blob tree;
  if (mode & 0x80) {
    tree = Blob(data, size);
    size = 0;
  } else {
    const Blob &base = (*bases)[mode % bases->size()];
    tree = Blob(base.data(), base.size());
    for (int i = (mode >> 3) & 15; i > 0 && size >= 3; i--, data += 3, size -= 3)
      tree.data()[((size_t)data[0] << 8 | data[1]) % base.size()] = (char)data[2];
  }
  if (tree.size() < 40)
    return 0;
  int mine = vfdt_check_header(tree.data());
  int theirs = fdt_check_header(tree.data());
  // Version 2 headers have no strings size, which libfdt checks all the same.
  if (fdt_version(tree.data()) >= 3 && mine != theirs) {
    fprintf(stderr, "fdt_check_header: %d, libfdt %d\n", mine, theirs);
    __builtin_trap();
  }
  if (mine || theirs || fdt_totalsize(tree.data()) > tree.size())
    return 0;
  tree = tree.resized(fdt_totalsize(tree.data()));
  if (libfdt_misbehaves(tree.data()))
    return 0;
  std::string a = vfdt_tree_transcript(tree.data(), data, size, true);
  std::string b = tree_transcript(tree.data(), data, size, true);
  if (a != b) {
    fprintf(stderr, "--- this library\n%s--- libfdt\n%s", a.c_str(), b.c_str());
    __builtin_trap();
  }
  return 0;
}
