// Flattened device tree access: reading, checking, copying, creating and editing trees.
// The names, arguments, results and error numbers are libfdt's; include this header as
// "lib/fdt/libfdt.h". Offsets are byte offsets into the structure block; a negative result
// is -FDT_ERR_*. Every routine keeps its state in its arguments and uses no global data.
#ifndef VOREL_LIB_FDT_LIBFDT_H
#define VOREL_LIB_FDT_LIBFDT_H

#include <stddef.h>
#include <stdint.h>

#include "byte_order.h"
#include "lib/fdt/fdt_format.h"

#define FDT_FIRST_SUPPORTED_VERSION 0x02
#define FDT_LAST_COMPATIBLE_VERSION 0x10
#define FDT_LAST_SUPPORTED_VERSION 0x11

#define FDT_ERR_NOTFOUND 1
#define FDT_ERR_EXISTS 2
#define FDT_ERR_NOSPACE 3
#define FDT_ERR_BADOFFSET 4
#define FDT_ERR_BADPATH 5
#define FDT_ERR_BADPHANDLE 6
#define FDT_ERR_BADSTATE 7
#define FDT_ERR_TRUNCATED 8
#define FDT_ERR_BADMAGIC 9
#define FDT_ERR_BADVERSION 10
#define FDT_ERR_BADSTRUCTURE 11
#define FDT_ERR_BADLAYOUT 12
#define FDT_ERR_INTERNAL 13
#define FDT_ERR_BADNCELLS 14
#define FDT_ERR_BADVALUE 15
#define FDT_ERR_BADOVERLAY 16
#define FDT_ERR_NOPHANDLES 17
#define FDT_ERR_BADFLAGS 18
#define FDT_ERR_ALIGNMENT 19
#define FDT_ERR_MAX 19

#define FDT_ALIGN(x, a) (((x) + (a)-1) & ~((a)-1))
#define FDT_TAGALIGN(x) (FDT_ALIGN((x), FDT_TAGSIZE))

#ifdef __cplusplus
extern "C" {
#endif

// Big-endian loads and stores at any alignment (property values are only 4-byte aligned,
// header offsets need not be aligned at all).
static inline uint32_t fdt32_ld(const fdt32_t *p) { return load_be32(p); }

static inline void fdt32_st(void *property, uint32_t value) { store_be32(property, value); }

static inline uint64_t fdt64_ld(const fdt64_t *p) { return load_be64(p); }

static inline void fdt64_st(void *property, uint64_t value) { store_be64(property, value); }

// Conversions between a value and its in-memory big-endian representation.
static inline uint32_t fdt32_to_cpu(fdt32_t x) { return fdt32_ld(&x); }

static inline fdt32_t cpu_to_fdt32(uint32_t x) {
  fdt32_t r;
  fdt32_st(&r, x);
  return r;
}

static inline uint64_t fdt64_to_cpu(fdt64_t x) { return fdt64_ld(&x); }

static inline fdt64_t cpu_to_fdt64(uint64_t x) {
  fdt64_t r;
  fdt64_st(&r, x);
  return r;
}

// Header fields, by byte offset: no access through a header pointer, since a tree being
// rebuilt may lie at any alignment.
#define fdt_get_header(fdt, field) \
  (fdt32_ld((const fdt32_t *)((const char *)(fdt) + offsetof(struct fdt_header, field))))
#define fdt_magic(fdt) (fdt_get_header(fdt, magic))
#define fdt_totalsize(fdt) (fdt_get_header(fdt, totalsize))
#define fdt_off_dt_struct(fdt) (fdt_get_header(fdt, off_dt_struct))
#define fdt_off_dt_strings(fdt) (fdt_get_header(fdt, off_dt_strings))
#define fdt_off_mem_rsvmap(fdt) (fdt_get_header(fdt, off_mem_rsvmap))
#define fdt_version(fdt) (fdt_get_header(fdt, version))
#define fdt_last_comp_version(fdt) (fdt_get_header(fdt, last_comp_version))
#define fdt_boot_cpuid_phys(fdt) (fdt_get_header(fdt, boot_cpuid_phys))
#define fdt_size_dt_strings(fdt) (fdt_get_header(fdt, size_dt_strings))
#define fdt_size_dt_struct(fdt) (fdt_get_header(fdt, size_dt_struct))

#define FDT_SET_HEADER_FIELD_(name)                                 \
  static inline void fdt_set_##name(void *fdt, uint32_t val) {      \
    fdt32_st((char *)fdt + offsetof(struct fdt_header, name), val); \
  }
FDT_SET_HEADER_FIELD_(magic)
FDT_SET_HEADER_FIELD_(totalsize)
FDT_SET_HEADER_FIELD_(off_dt_struct)
FDT_SET_HEADER_FIELD_(off_dt_strings)
FDT_SET_HEADER_FIELD_(off_mem_rsvmap)
FDT_SET_HEADER_FIELD_(version)
FDT_SET_HEADER_FIELD_(last_comp_version)
FDT_SET_HEADER_FIELD_(boot_cpuid_phys)
FDT_SET_HEADER_FIELD_(size_dt_strings)
FDT_SET_HEADER_FIELD_(size_dt_struct)
#undef FDT_SET_HEADER_FIELD_

// Header size of the tree's version, and of a given version.
size_t fdt_header_size(const void *fdt);
size_t fdt_header_size_(uint32_t version);

// 0 when the header describes a tree this library can read: 8-byte aligned, magic,
// supported version, every block inside totalsize.
int fdt_check_header(const void *fdt);

// Copies the whole tree (totalsize bytes) to buf, which may overlap it.
int fdt_move(const void *fdt, void *buf, int bufsize);

// Structure-block walking.
const void *fdt_offset_ptr(const void *fdt, int offset, unsigned int checklen);
static inline void *fdt_offset_ptr_w(void *fdt, int offset, int checklen) {
  return (void *)fdt_offset_ptr(fdt, offset, checklen);
}
uint32_t fdt_next_tag(const void *fdt, int offset, int *nextoffset);
int fdt_next_node(const void *fdt, int offset, int *depth);
int fdt_first_subnode(const void *fdt, int offset);
int fdt_next_subnode(const void *fdt, int offset);

#define fdt_for_each_subnode(node, fdt, parent) \
  for (node = fdt_first_subnode(fdt, parent); node >= 0; node = fdt_next_subnode(fdt, node))

// Strings block.
const char *fdt_get_string(const void *fdt, int stroffset, int *lenp);
const char *fdt_string(const void *fdt, int stroffset);

// Memory-reservation block.
int fdt_num_mem_rsv(const void *fdt);
int fdt_get_mem_rsv(const void *fdt, int n, uint64_t *address, uint64_t *size);

// Nodes.
int fdt_subnode_offset_namelen(const void *fdt, int parentoffset, const char *name, int namelen);
int fdt_subnode_offset(const void *fdt, int parentoffset, const char *name);
int fdt_path_offset_namelen(const void *fdt, const char *path, int namelen);
int fdt_path_offset(const void *fdt, const char *path);
const char *fdt_get_name(const void *fdt, int nodeoffset, int *lenp);
const char *fdt_get_alias_namelen(const void *fdt, const char *name, int namelen);
const char *fdt_get_alias(const void *fdt, const char *name);

// Properties.
int fdt_first_property_offset(const void *fdt, int nodeoffset);
int fdt_next_property_offset(const void *fdt, int offset);

#define fdt_for_each_property_offset(property, fdt, node)              \
  for (property = fdt_first_property_offset(fdt, node); property >= 0; \
       property = fdt_next_property_offset(fdt, property))

const struct fdt_property *fdt_get_property_by_offset(const void *fdt, int offset, int *lenp);
const struct fdt_property *fdt_get_property_namelen(const void *fdt, int nodeoffset,
                                                    const char *name, int namelen, int *lenp);
const struct fdt_property *fdt_get_property(const void *fdt, int nodeoffset, const char *name,
                                            int *lenp);
static inline struct fdt_property *fdt_get_property_w(void *fdt, int nodeoffset, const char *name,
                                                      int *lenp) {
  return (struct fdt_property *)(uintptr_t)fdt_get_property(fdt, nodeoffset, name, lenp);
}
const void *fdt_getprop_by_offset(const void *fdt, int offset, const char **namep, int *lenp);
const void *fdt_getprop_namelen(const void *fdt, int nodeoffset, const char *name, int namelen,
                                int *lenp);
static inline void *fdt_getprop_namelen_w(void *fdt, int nodeoffset, const char *name, int namelen,
                                          int *lenp) {
  return (void *)(uintptr_t)fdt_getprop_namelen(fdt, nodeoffset, name, namelen, lenp);
}
const void *fdt_getprop(const void *fdt, int nodeoffset, const char *name, int *lenp);
static inline void *fdt_getprop_w(void *fdt, int nodeoffset, const char *name, int *lenp) {
  return (void *)(uintptr_t)fdt_getprop(fdt, nodeoffset, name, lenp);
}

// In-place edits: the tree's size and layout stay as they are.
int fdt_setprop_inplace_namelen_partial(void *fdt, int nodeoffset, const char *name, int namelen,
                                        uint32_t idx, const void *val, int len);
int fdt_setprop_inplace(void *fdt, int nodeoffset, const char *name, const void *val, int len);
static inline int fdt_setprop_inplace_u32(void *fdt, int nodeoffset, const char *name,
                                          uint32_t val) {
  fdt32_t tmp = cpu_to_fdt32(val);
  return fdt_setprop_inplace(fdt, nodeoffset, name, &tmp, sizeof(tmp));
}
static inline int fdt_setprop_inplace_u64(void *fdt, int nodeoffset, const char *name,
                                          uint64_t val) {
  fdt64_t tmp = cpu_to_fdt64(val);
  return fdt_setprop_inplace(fdt, nodeoffset, name, &tmp, sizeof(tmp));
}

// Whole-tree operations: a new empty tree, a copy in the current layout, shrinking.
int fdt_create_empty_tree(void *buf, int bufsize);
int fdt_open_into(const void *fdt, void *buf, int bufsize);
int fdt_pack(void *fdt);

// Edits that grow or shrink blocks inside totalsize (-FDT_ERR_NOSPACE when full).
int fdt_add_mem_rsv(void *fdt, uint64_t address, uint64_t size);
int fdt_del_mem_rsv(void *fdt, int n);
int fdt_setprop(void *fdt, int nodeoffset, const char *name, const void *val, int len);
static inline int fdt_setprop_u32(void *fdt, int nodeoffset, const char *name, uint32_t val) {
  fdt32_t tmp = cpu_to_fdt32(val);
  return fdt_setprop(fdt, nodeoffset, name, &tmp, sizeof(tmp));
}
static inline int fdt_setprop_u64(void *fdt, int nodeoffset, const char *name, uint64_t val) {
  fdt64_t tmp = cpu_to_fdt64(val);
  return fdt_setprop(fdt, nodeoffset, name, &tmp, sizeof(tmp));
}
#define fdt_setprop_string(fdt, nodeoffset, name, str) \
  fdt_setprop((fdt), (nodeoffset), (name), (str), strlen(str) + 1)
#define fdt_setprop_empty(fdt, nodeoffset, name) fdt_setprop((fdt), (nodeoffset), (name), NULL, 0)
int fdt_add_subnode_namelen(void *fdt, int parentoffset, const char *name, int namelen);
int fdt_add_subnode(void *fdt, int parentoffset, const char *name);

#ifdef __cplusplus
}
#endif

#endif
