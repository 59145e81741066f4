// Forced into a second build of the library and of the differential transcript, so that
// both can be linked next to Debian's libfdt: every libfdt name gets the prefix "vfdt_".
#ifndef VOREL_TESTS_FDT_FDT_RENAMED_H
#define VOREL_TESTS_FDT_FDT_RENAMED_H
// These macros replace whole identifiers in definitions, declarations and calls alike, so they
// must be seen before any header that declares the functions. A new external function of the
// library needs a line here too; without one it keeps its libfdt name and can clash when both
// libraries are linked.
#define fdt_internal vfdt_internal
#define fdt_header_size vfdt_header_size
// The preprocessor matches complete names only, so the line above does not cover this one. For the
// same reason each _namelen variant has its own entry.
#define fdt_header_size_ vfdt_header_size_
#define fdt_check_header vfdt_check_header
#define fdt_move vfdt_move
#define fdt_offset_ptr vfdt_offset_ptr
#define fdt_next_tag vfdt_next_tag
#define fdt_next_node vfdt_next_node
#define fdt_first_subnode vfdt_first_subnode
#define fdt_next_subnode vfdt_next_subnode
#define fdt_get_string vfdt_get_string
#define fdt_string vfdt_string
#define fdt_num_mem_rsv vfdt_num_mem_rsv
#define fdt_get_mem_rsv vfdt_get_mem_rsv
#define fdt_subnode_offset_namelen vfdt_subnode_offset_namelen
#define fdt_subnode_offset vfdt_subnode_offset
#define fdt_path_offset_namelen vfdt_path_offset_namelen
#define fdt_path_offset vfdt_path_offset
#define fdt_get_name vfdt_get_name
#define fdt_get_alias_namelen vfdt_get_alias_namelen
#define fdt_get_alias vfdt_get_alias
#define fdt_first_property_offset vfdt_first_property_offset
#define fdt_next_property_offset vfdt_next_property_offset
#define fdt_get_property_by_offset vfdt_get_property_by_offset
#define fdt_get_property_namelen vfdt_get_property_namelen
#define fdt_get_property vfdt_get_property
#define fdt_getprop_by_offset vfdt_getprop_by_offset
#define fdt_getprop_namelen vfdt_getprop_namelen
#define fdt_getprop vfdt_getprop
#define fdt_setprop_inplace_namelen_partial vfdt_setprop_inplace_namelen_partial
#define fdt_setprop_inplace vfdt_setprop_inplace
#define fdt_create_empty_tree vfdt_create_empty_tree
#define fdt_open_into vfdt_open_into
#define fdt_pack vfdt_pack
#define fdt_add_mem_rsv vfdt_add_mem_rsv
#define fdt_del_mem_rsv vfdt_del_mem_rsv
#define fdt_setprop vfdt_setprop
#define fdt_add_subnode_namelen vfdt_add_subnode_namelen
#define fdt_add_subnode vfdt_add_subnode
// Not a libfdt name, but the transcript is compiled once per library, and the two copies need
// different names to be called from one program.
#define tree_transcript vfdt_tree_transcript
#endif
