// One line that records what the read and write routines make of a (possibly malformed)
// tree: the header check, the node walk, names, properties, lookups, reservations, and a
// copy that is edited and packed. Every call stays bounded, so a corrupt tree gives errors,
// never a hang.
#ifndef VOREL_TESTS_FDT_TRANSCRIPT_H
#define VOREL_TESTS_FDT_TRANSCRIPT_H

#include <string>

std::string read_transcript(const void *fdt);
std::string write_transcript(const void *fdt);

#endif
