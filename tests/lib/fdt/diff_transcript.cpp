/*
 * Writes down what the fdt_ calls return for a tree, error codes and offsets included, so that
 * runs over the same input can be compared as text. tree_transcript reads the tree first; with
 * edits on, it opens a copy, applies six operations chosen by the ops bytes, and reads the result
 * again if its header still holds up.
 */
#include "tests/lib/fdt/diff_transcript.h"

#include <string.h>

#include <vector>

#include "tests/lib/fdt/blob.h"
#include "tests/lib/fdt/fdt_api.h"

namespace {

// Also caps the property loop and the flat walk, so a damaged tree cannot keep the transcript
// growing without end.
constexpr int MAX_NODES = 512;

std::string num(long v) { return std::to_string(v); }

// FNV-1a of a value, so that the record stays short.
std::string digest(const void *p, int len) {
  uint32_t h = 2166136261u;
  for (int i = 0; i < len; i++)
    h = (h ^ static_cast<const uint8_t *>(p)[i]) * 16777619u;
  return num(h);
}

void read_tree(const void *fdt, std::string &out) {
  int depth = 0;
  int node = 0;
  for (int i = 0; i < MAX_NODES && node >= 0 && depth >= 0; i++) {
    int len;
    const char *name = fdt_get_name(fdt, node, &len);
    out += "N" + num(node) + "," + num(depth) + "," + num(len);
    if (name) {
      // The lookup starts at the root whatever the depth, so a deeper node whose name the root
      // lacks records an error code.
      out += "," + std::string(name) + ",s" + num(fdt_subnode_offset(fdt, 0, name));
      out += ",f" + num(fdt_first_subnode(fdt, node));
    }
    int prop = fdt_first_property_offset(fdt, node);
    for (int j = 0; prop >= 0 && j < MAX_NODES; j++) {
      const char *pname = nullptr;
      int plen;
      const void *v = fdt_getprop_by_offset(fdt, prop, &pname, &plen);
      out += " P" + num(prop) + "," + num(plen);
      if (v && plen > 0)
        out += "," + digest(v, plen);
      if (pname) {
        int len2;
        // Fetches the same property again by name, to set beside the result by offset. The
        // position inside the blob is recorded, not the pointer, so the text does not depend on
        // where the blob lies in memory.
        const void *v2 = fdt_getprop(fdt, node, pname, &len2);
        out += "," + std::string(pname) + "," + num(len2) + "," +
               num(v2 ? (const char *)v2 - (const char *)fdt : -1);
      }
      prop = fdt_next_property_offset(fdt, prop);
    }
    out += " E" + num(prop) + "\n";
    node = fdt_next_node(fdt, node, &depth);
  }
  out += "end " + num(node) + "," + num(depth) + "\n";
  int flat = 0;
  // Walks the tree once more without depth tracking, starting before the root; the count and the
  // final code go into the record.
  for (node = fdt_next_node(fdt, -1, nullptr); node >= 0 && flat < MAX_NODES;
       node = fdt_next_node(fdt, node, nullptr))
    flat++;
  out += "flat " + num(flat) + "," + num(node) + "\n";
  for (const char *path :
       {"/", "/chosen", "/n", "/soc/uart", "/a/b", "serial0", "serial0/deep", "notpath", "", "//"})
    out += "path " + std::string(path) + "=" + num(fdt_path_offset(fdt, path)) + "\n";
  int n = fdt_num_mem_rsv(fdt);
  out += "rsv " + num(n);
  // Goes one index past the last entry on purpose, to record the answer for an index out of range.
  // A negative count skips the loop.
  for (int i = 0; i <= n && i < 16; i++) {
    uint64_t a = 0, s = 0;
    int err = fdt_get_mem_rsv(fdt, i, &a, &s);
    out += " " + num(err) + ":" + num((long)a) + "/" + num((long)s);
  }
  out += "\n";
}

void header(const void *fdt, std::string &out) {
  out += "hdr";
  for (size_t f = 0; f < 40; f += 4)
    out += " " + num(get_be32(fdt, f));
  out += "\n";
}

}  // namespace

std::string tree_transcript(const void *fdt, const uint8_t *ops, size_t nops, bool edits) {
  std::string out;
  read_tree(fdt, out);
  if (!edits)
    return out;

  size_t at = 0;
  // Reads as 0 once the bytes run out, so any length of ops works, even none.
  auto op = [&]() -> uint8_t { return at < nops ? ops[at++] : 0; };
  // The first byte sets the spare room, from 0 to 1020 bytes, so growing edits can meet both a
  // full buffer and a roomy one.
  Blob copy(fdt_totalsize(fdt) + (size_t)op() * 4);
  int err = fdt_open_into(fdt, copy.data(), (int)copy.size());
  out += "open " + num(err) + "\n";
  if (err)
    return out;
  void *t = copy.data();
  header(t, out);
  static const char *const names[] = {"a", "p", "n", "bootargs", "reg", "new", "z", "x@1"};
  for (int step = 0; step < 6; step++) {
    uint8_t o = op();
    // Offsets are collected again in each step because an earlier edit may have moved the nodes.
    std::vector<int> nodes;
    for (int node = fdt_next_node(t, -1, nullptr); node >= 0 && nodes.size() < MAX_NODES;
         node = fdt_next_node(t, node, nullptr))
      nodes.push_back(node);
    int node = nodes.empty() ? 0 : nodes[op() % nodes.size()];
    const char *name = names[o & 7];
    uint8_t value[32];
    int len = op() % 32;
    for (int i = 0; i < len; i++)
      value[i] = op();
    // One byte picks both name and operation. For o = 65 the name is names[1], "p", and 65 >> 3 is
    // 8, which modulo 5 selects case 3; that case ignores the name and deletes reservation 65 >> 6
    // = 1.
    switch ((o >> 3) % 5) {
      case 0:
        err = fdt_setprop(t, node, name, value, len);
        break;
      case 1:
        err = fdt_add_subnode(t, node, name);
        break;
      case 2:
        err = fdt_setprop_inplace(t, node, name, value, len);
        break;
      case 3:
        err = fdt_del_mem_rsv(t, (o >> 6));
        break;
      default:
        err = fdt_pack(t);
        break;
    }
    out += "op " + num(o) + "," + num(node) + "=" + num(err) + "\n";
  }
  out += "pack " + num(fdt_pack(t)) + " check " + num(fdt_check_header(t)) + "\n";
  header(t, out);
  // The size in the edited header must fit the copy, or the second reading could run past the
  // buffer.
  if (fdt_check_header(t) == 0 && fdt_totalsize(t) <= copy.size())
    read_tree(t, out);
  return out;
}
