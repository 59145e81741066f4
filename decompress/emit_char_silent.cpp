// The shipped character output: the boot path prints nothing.
#include "image_decompress.h"

extern "C" void emit_char(char) {}
