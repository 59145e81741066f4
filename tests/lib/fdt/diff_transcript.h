// A record of everything the library makes of a tree and of a few edits of a copy of it,
// for comparing this library with Debian's libfdt on the same input (fuzz_fdt_diff).
#ifndef VOREL_TESTS_FDT_DIFF_TRANSCRIPT_H
#define VOREL_TESTS_FDT_DIFF_TRANSCRIPT_H

#include <stddef.h>
#include <stdint.h>

#include <string>

// `fdt` has passed fdt_check_header and is totalsize bytes long; `ops` choose the edits.
// With `edits` false only the reads are done.
std::string tree_transcript(const void *fdt, const uint8_t *ops, size_t nops, bool edits);

#endif
