// Forced into every translation unit of the image: all symbols are local to the image, so
// the compiler addresses them relative to the program counter instead of through the GOT.
#pragma GCC visibility push(hidden)
