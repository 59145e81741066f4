/*
 * Turns what the library returns for a tree into one line of text, so that results can be compared
 * as strings. Reading records the header check, two walks and a few lookups; writing edits a
 * private copy and leaves the input alone. Error codes are recorded as plain numbers, not treated
 * as failures.
 */
#include "tests/lib/fdt/transcript.h"

#include "tests/lib/fdt/blob.h"
#include "tests/lib/fdt/fdt_api.h"

namespace {

// Bounds each loop on its own, so a damaged tree cannot make the record endless.
constexpr int MAX_STEPS = 64;

std::string num(int v) { return std::to_string(v); }

// Properties of one node: "len,len,..." ending in the iteration's final result.
std::string properties(const void *fdt, int node) {
  std::string out;
  int prop = fdt_first_property_offset(fdt, node);
  for (int i = 0; prop >= 0 && i < MAX_STEPS; i++) {
    int len = 0;
    const char *name = nullptr;
    fdt_getprop_by_offset(fdt, prop, &name, &len);
    out += num(len) + ",";
    prop = fdt_next_property_offset(fdt, prop);
  }
  // Normally the negative code that ended the iteration; after MAX_STEPS properties it is the
  // offset of the next one.
  return out + num(prop);
}

}  // namespace

std::string read_transcript(const void *fdt) {
  std::string out = "check=" + num(fdt_check_header(fdt)) + " walk=";
  int depth = 0;
  int node = 0;
  // Depth starts at 0 for the root and drops below 0 once the walk leaves it, which ends the loop.
  for (int i = 0; i < MAX_STEPS && node >= 0 && depth >= 0; i++) {
    int len = 0;
    fdt_get_name(fdt, node, &len);
    out += num(node) + "(" + num(len) + ":" + properties(fdt, node) + ") ";
    node = fdt_next_node(fdt, node, &depth);
  }
  out += "end=" + num(node) + " flat=";
  int count = 0;
  for (node = fdt_next_node(fdt, -1, nullptr); node >= 0 && count < MAX_STEPS;
       node = fdt_next_node(fdt, node, nullptr))
    count++;
  out += num(count) + "/" + num(node);

  int len = 0;
  int n = fdt_path_offset(fdt, "/n");
  out += " /n=" + num(n) + " sub=" + num(fdt_subnode_offset(fdt, 0, "n"));
  fdt_getprop(fdt, 0, "a", &len);
  out += " a=" + num(len);
  len = 0;
  // If "/n" was not found, n is a negative code and is passed on as it is, so the outcome of that
  // goes into the record too.
  fdt_getprop(fdt, n, "p", &len);
  out += " p=" + num(len);
  out += " rsv=" + num(fdt_num_mem_rsv(fdt));
  return out;
}

std::string write_transcript(const void *fdt) {
  // The 256 spare bytes are the room the edits below have to grow in.
  Blob copy(fdt_totalsize(fdt) + 256);
  int err = fdt_open_into(fdt, copy.data(), (int)copy.size());
  std::string out = "open=" + num(err);
  if (err)
    return out;
  void *t = copy.data();
  static const char value[] = "new value";
  out += " set=" + num(fdt_setprop(t, 0, "newprop", value, sizeof(value)));
  out += " add=" + num(fdt_add_subnode(t, 0, "m"));
  // The path is resolved after "m" was added, so the offset fits the changed tree. Only the first
  // two bytes, "ne", are stored, without a terminator.
  out += " set-n=" + num(fdt_setprop(t, fdt_path_offset(t, "/n"), "p", value, 2));
  out += " pack=" + num(fdt_pack(t));
  out += " check=" + num(fdt_check_header(t));
  return out;
}
