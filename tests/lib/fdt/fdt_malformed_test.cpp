// Malformed structure and strings blocks behind a sound header: every routine returns an
// error instead of reading outside the tree (the blob's buffer is exactly totalsize bytes,
// so AddressSanitizer sees any read past it). The fixture is small.dts:
//   structure offsets  0 root, 8 "a" = <1>, 24 node "n", 32 "p" = "x", 48 end of n,
//                      52 end of root, 56 end; strings "a\0p\0".
#include <gtest/gtest.h>

#include "tests/lib/fdt/blob.h"
#include "tests/lib/fdt/fdt_api.h"
#include "tests/lib/fdt/transcript.h"

namespace {

struct Corruption {
  const char *what;
  enum { STRUCT, STRINGS_BYTE, HEADER } where;
  size_t offset;   // in the structure block, the strings block or the header
  uint32_t value;  // a word (a byte for STRINGS_BYTE)
  const char *reads;
  const char *writes;
  // Where Debian's libfdt (1.6.1) differs: its own results ("" when it crashes);
  // nullptr when it gives the same.
  const char *oracle_reads = nullptr;
  const char *oracle_writes = nullptr;
};

const Corruption corruptions[] = {
    {"sound tree", Corruption::HEADER, H_BOOT_CPUID, 0,
     "check=0 walk=0(0:4,-1) 24(1:2,-1) end=56 flat=2/-1 /n=24 sub=24 a=4 p=2 rsv=0",
     "open=0 set=0 add=48 set-n=0 pack=0 check=0"},
    {"unknown tag for the root", Corruption::STRUCT, 0, 7,
     "check=0 walk=0(-4:-4) end=-4 flat=0/-11 /n=-4 sub=-4 a=-4 p=-4 rsv=0",
     "open=0 set=-4 add=-4 set-n=-4 pack=0 check=0"},
    {"unknown tag for a property", Corruption::STRUCT, 8, 0x0a,
     "check=0 walk=0(0:-11) end=-11 flat=1/-11 /n=-11 sub=-11 a=-11 p=-4 rsv=0",
     "open=0 set=-11 add=-11 set-n=-4 pack=0 check=0"},
    {"property length past the block", Corruption::STRUCT, 12, 0x1000,
     "check=0 walk=0(0:-11) end=-11 flat=1/-11 /n=-11 sub=-11 a=-11 p=-4 rsv=0",
     "open=0 set=-11 add=-11 set-n=-4 pack=0 check=0"},
    {"property length wraps", Corruption::STRUCT, 12, 0xfffffff8,
     "check=0 walk=0(0:-11) end=-11 flat=1/-11 /n=-11 sub=-11 a=-11 p=-4 rsv=0",
     "open=0 set=-11 add=-11 set-n=-4 pack=0 check=0",
     // libfdt takes the wrapped length as valid and reports it as the value's length.
     "check=0 walk=0(0:-8,-11) end=-11 flat=1/-11 /n=-11 sub=-11 a=-8 p=-4 rsv=0"},
    {"property name past the strings", Corruption::STRUCT, 16, 0x100,
     "check=0 walk=0(0:-4,-1) 24(1:2,-1) end=56 flat=2/-1 /n=24 sub=24 a=-1 p=2 rsv=0",
     "open=0 set=0 add=48 set-n=0 pack=0 check=0"},
    {"property name offset negative", Corruption::STRUCT, 16, 0x80000000,
     "check=0 walk=0(0:-4,-1) 24(1:2,-1) end=56 flat=2/-1 /n=24 sub=24 a=-1 p=2 rsv=0",
     "open=0 set=0 add=48 set-n=0 pack=0 check=0"},
    {"property name inside the other name", Corruption::STRUCT, 40, 1,
     "check=0 walk=0(0:4,-1) 24(1:2,-1) end=56 flat=2/-1 /n=24 sub=24 a=4 p=-1 rsv=0",
     "open=0 set=0 add=48 set-n=0 pack=0 check=0"},
    {"end of node where a node begins", Corruption::STRUCT, 24, 2,
     "check=0 walk=0(0:4,-1) end=28 flat=1/-11 /n=-1 sub=-1 a=4 p=-4 rsv=0",
     "open=0 set=0 add=48 set-n=-4 pack=0 check=0"},
    {"root never closed", Corruption::STRUCT, 52, 4,
     "check=0 walk=0(0:4,-1) 24(1:2,-1) end=-1 flat=2/-1 /n=24 sub=24 a=4 p=2 rsv=0",
     "open=0 set=0 add=48 set-n=0 pack=0 check=0"},
    {"no end tag", Corruption::STRUCT, 56, 4,
     "check=0 walk=0(0:4,-1) 24(1:2,-1) end=56 flat=2/-1 /n=24 sub=24 a=4 p=2 rsv=0",
     "open=0 set=0 add=48 set-n=0 pack=0 check=0"},
    {"end tag inside the root", Corruption::STRUCT, 24, 9,
     "check=0 walk=0(0:4,-11) end=-1 flat=1/-1 /n=-1 sub=-1 a=4 p=-4 rsv=0",
     "open=0 set=-11 add=24 set-n=-4 pack=0 check=0"},
    {"structure block ends inside a name", Corruption::HEADER, H_SIZE_STRUCT, 29,
     "check=0 walk=0(0:4,-11) end=-11 flat=1/-11 /n=-11 sub=-11 a=4 p=-4 rsv=0",
     "open=0 set=-11 add=-11 set-n=-4 pack=0 check=0"},
    {"structure block ends inside a value", Corruption::HEADER, H_SIZE_STRUCT, 42,
     "check=0 walk=0(0:4,-1) 24(1:-11) end=-11 flat=2/-11 /n=24 sub=24 a=4 p=-11 rsv=0",
     "open=0 set=0 add=-11 set-n=-11 pack=0 check=0"},
    {"structure block ends before the end tag", Corruption::HEADER, H_SIZE_STRUCT, 56,
     "check=0 walk=0(0:4,-1) 24(1:2,-1) end=56 flat=2/-1 /n=24 sub=24 a=4 p=2 rsv=0",
     "open=0 set=0 add=48 set-n=0 pack=0 check=0"},
    {"structure block empty", Corruption::HEADER, H_SIZE_STRUCT, 0,
     "check=0 walk=0(-4:-4) end=-4 flat=0/-1 /n=-4 sub=-4 a=-4 p=-4 rsv=0",
     "open=0 set=-4 add=-4 set-n=-4 pack=0 check=0"},
    {"last name unterminated", Corruption::STRINGS_BYTE, 3, 'q',
     "check=0 walk=0(0:4,-1) 24(1:-8,-1) end=56 flat=2/-1 /n=24 sub=24 a=4 p=-1 rsv=0",
     "open=0 set=0 add=48 set-n=0 pack=0 check=0"},
    {"strings block ends inside a name", Corruption::HEADER, H_SIZE_STRINGS, 3,
     "check=0 walk=0(0:4,-1) 24(1:-8,-1) end=56 flat=2/-1 /n=24 sub=24 a=4 p=-1 rsv=0",
     "open=0 set=0 add=48 set-n=0 pack=0 check=0"},
    {"reservation list never ends", Corruption::HEADER, 40 + 12, 1,
     "check=0 walk=0(0:4,-1) 24(1:2,-1) end=56 flat=2/-1 /n=24 sub=24 a=4 p=2 rsv=-8", "open=-8",
     // libfdt's fdt_open_into copies a negative number of bytes here.
     nullptr, ""},
    {"structure offset not 4-byte aligned", Corruption::HEADER, H_OFF_STRUCT, 57,
     "check=0 walk=0(-4:-4) end=-4 flat=0/-11 /n=-4 sub=-4 a=-4 p=-4 rsv=0",
     "open=0 set=-4 add=-4 set-n=-4 pack=0 check=0"},
};

TEST(FdtMalformed, ErrorsNotOutOfBoundsReads) {
  for (const Corruption &c : corruptions) {
    SCOPED_TRACE(c.what);
    Blob b = load_fixture("small");
    uint32_t struct_off = get_be32(b.data(), H_OFF_STRUCT);
    uint32_t strings_off = get_be32(b.data(), H_OFF_STRINGS);
    if (c.where == Corruption::STRUCT)
      set_be32(b.data(), struct_off + c.offset, c.value);
    else if (c.where == Corruption::STRINGS_BYTE)
      b.data()[strings_off + c.offset] = (char)c.value;
    else
      set_be32(b.data(), c.offset, c.value);
#ifdef FDT_ORACLE
    const char *reads = c.oracle_reads ? c.oracle_reads : c.reads;
    const char *writes = c.oracle_writes ? c.oracle_writes : c.writes;
#else
    const char *reads = c.reads;
    const char *writes = c.writes;
#endif
    if (*reads)
      EXPECT_EQ(read_transcript(b.data()), reads);
    if (*writes)
      EXPECT_EQ(write_transcript(b.data()), writes);
  }
}

}  // namespace
