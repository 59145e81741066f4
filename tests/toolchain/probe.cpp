// A translation unit built with the image's flags: it must assemble as ARMv4T A32 code.
extern "C" int toolchain_probe(int a, int b) { return a * b + 1; }
