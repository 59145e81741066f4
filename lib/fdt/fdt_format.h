// Layout of a flattened device tree blob (format version 17): all fields are big-endian.
#ifndef VOREL_LIB_FDT_FDT_FORMAT_H
#define VOREL_LIB_FDT_FDT_FORMAT_H

#include <stdint.h>

typedef uint16_t fdt16_t;
typedef uint32_t fdt32_t;
typedef uint64_t fdt64_t;

struct fdt_header {
  fdt32_t magic;
  fdt32_t totalsize;
  fdt32_t off_dt_struct;
  fdt32_t off_dt_strings;
  fdt32_t off_mem_rsvmap;
  fdt32_t version;
  fdt32_t last_comp_version;
  fdt32_t boot_cpuid_phys;  // version 2 on
  fdt32_t size_dt_strings;  // version 3 on
  fdt32_t size_dt_struct;   // version 17 on
};

struct fdt_reserve_entry {
  fdt64_t address;
  fdt64_t size;
};

struct fdt_node_header {
  fdt32_t tag;
  char name[];
};

struct fdt_property {
  fdt32_t tag;
  fdt32_t len;
  fdt32_t nameoff;
  char data[];
};

#define FDT_MAGIC 0xd00dfeed
#define FDT_TAGSIZE sizeof(fdt32_t)

#define FDT_BEGIN_NODE 0x1
#define FDT_END_NODE 0x2
#define FDT_PROP 0x3
#define FDT_NOP 0x4
#define FDT_END 0x9

#define FDT_V1_SIZE (7 * sizeof(fdt32_t))
#define FDT_V2_SIZE (FDT_V1_SIZE + sizeof(fdt32_t))
#define FDT_V3_SIZE (FDT_V2_SIZE + sizeof(fdt32_t))
#define FDT_V16_SIZE FDT_V3_SIZE
#define FDT_V17_SIZE (FDT_V16_SIZE + sizeof(fdt32_t))

#endif
