// How far firmware data at an address may be read: to the end of the memory-map range
// that holds it.
#pragma once
#include "efi.h"

// The end (exclusive) of the memory-map range holding addr, or 0 when no range holds it
// or the map cannot be read. On the image the end is capped at 0xFFFFFFFF.
UINTN memory_extent_end(UINTN addr);
