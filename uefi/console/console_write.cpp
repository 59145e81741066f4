// Text to the firmware console: UTF-8 turned into UTF-16 chunks.
#include "uefi/console/console.h"
#include "uefi/system_table.h"

namespace {

// Converts text in a fixed stack buffer and sends it to ConOut in pieces, so long text needs no
// allocation. Flushing happens only between characters, which keeps a surrogate pair or CR LF
// within one chunk. A missing ConOut drops the text silently.
constexpr unsigned CHUNK_UNITS = 130;
// One pass adds at most two units, so n can go from 125 to 127 and the NUL still fits.
constexpr unsigned CHUNK_FLUSH_ABOVE = 125;

unsigned leading_ones(uint8_t b) {
  unsigned k = 0;
  while (k < 8 && (b & (0x80u >> k)))
    ++k;
  return k;
}

// Decodes a well-formed sequence of k bytes (k = 2..4) at p; 0 when it is rejected.
bool decode_utf8(const uint8_t *p, unsigned k, uint32_t *code_point) {
  uint32_t cp = p[0] & (0x7fu >> k);
  for (unsigned j = 1; j < k; ++j) {
    // The NUL fails this test too, so a cut sequence is not read past the text's end.
    if ((p[j] & 0xc0) != 0x80)
      return false;
    cp = (cp << 6) | (p[j] & 0x3f);
  }
  if (cp >= 0x110000 || (cp >= 0xd800 && cp <= 0xdfff))
    return false;
  // Refuses overlong forms: C0 80 decodes to 0, which needs no continuation byte but has one.
  unsigned expected = (cp > 0x7f) + (cp >= 0x800) + (cp >= 0x10000);
  if (k - 1 != expected)
    return false;
  *code_point = cp;
  return true;
}

}  // namespace

EFI_STATUS console_write_utf16(const CHAR16 *text) {
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *out = system_table_ptr->ConOut;
  if (!out)
    return EFI_UNSUPPORTED;
  return out->OutputString(out, const_cast<CHAR16 *>(text));
}

void console_write_utf8(const char *text) {
  CHAR16 chunk[CHUNK_UNITS];
  unsigned n = 0;
  const uint8_t *p = reinterpret_cast<const uint8_t *>(text);
  while (*p) {
    uint8_t b = *p;
    if (b == '\n')
      chunk[n++] = u'\r';
    unsigned k = leading_ones(b);
    uint32_t cp;
    if (k == 0) {
      chunk[n++] = b;
      p += 1;
    } else if (k >= 2 && k <= 4 && decode_utf8(p, k, &cp)) {
      if (cp < 0x10000) {
        chunk[n++] = static_cast<CHAR16>(cp);
      } else {
        // 0xd7c0 is 0xd800 - (0x10000 >> 10): U+1F600 becomes D83D DE00.
        chunk[n++] = static_cast<CHAR16>(0xd7c0 + (cp >> 10));
        chunk[n++] = static_cast<CHAR16>(0xdc00 + (cp & 0x3ff));
      }
      p += k;
    } else {
      chunk[n++] = b;  // read as Latin-1
      p += 1;
    }
    if (n > CHUNK_FLUSH_ABOVE || *p == 0) {
      chunk[n] = 0;
      console_write_utf16(chunk);
      n = 0;
    }
  }
}
