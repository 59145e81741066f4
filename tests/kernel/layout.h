// Header of the test kernel image, shared by its entry code and its build tool
// (make_test_kernel.py reads the same offsets).
#pragma once

#define TK_MAGIC 0x314b5456  // "VTK1"
#define TK_OFF_MAGIC 0x04
#define TK_OFF_IMAGE_SIZE 0x08  // bytes of the whole file, written by the build tool
#define TK_OFF_CRC32 0x0c       // CRC-32 of the file with this word taken as 0
#define TK_OFF_STACK_SIZE 0x10  // bytes the kernel uses behind its last byte
#define TK_OFF_CODE_SIZE 0x14   // bytes of code and data before the padding
#define TK_HEADER_SIZE 0x18
#define TK_STACK_SIZE 0x4000
