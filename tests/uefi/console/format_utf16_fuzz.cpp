// "%ls" and "%.*ls" on arbitrary UTF-16: nothing written at or beyond buffer + size, the
// NUL in place, the precision respected with whole characters, and the full text equal to
// an independent UTF-16 to UTF-8 conversion.
#include <cstdint>
#include <cstring>
#include <string>

#include "tests/firmware/sim_firmware.h"
#include "uefi/console/format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 4)
    return 0;
  uint32_t bufsize = data[0] | ((data[1] & 0x03) << 8);  // 0..1023
  int precision = data[2] | ((data[3] & 0x03) << 8);
  bool with_precision = data[3] & 0x80;
  data += 4;
  size -= 4;
  std::u16string units(size / 2, 0);
  memcpy(&units[0], data, units.size() * 2);
  units = units.substr(0, units.find(u'\0'));
  std::u16string z = units;  // NUL-terminated copy on the heap of exact size
  char16_t *text = new char16_t[z.size() + 1];
  memcpy(text, z.c_str(), (z.size() + 1) * 2);

  char *buf = new char[bufsize + 1];
  memset(buf, 0x7e, bufsize + 1);
  int n = with_precision ? stub_snprintf(buf, bufsize, "%.*ls", precision, text)
                         : stub_snprintf(buf, bufsize, "%ls", text);
  if (buf[bufsize] != 0x7e)
    __builtin_trap();  // wrote past the end
  if (bufsize && buf[(uint32_t)n < bufsize - 1 ? n : bufsize - 1] != 0)
    __builtin_trap();
  std::string full = sim::utf16_to_utf8(units);
  if (!with_precision && (size_t)n != full.size())
    __builtin_trap();
  if (with_precision) {
    if (n > precision || (size_t)n > full.size())
      __builtin_trap();
    // A prefix of the full text on a character boundary.
    if ((size_t)n < full.size() && ((uint8_t)full[n] & 0xc0) == 0x80)
      __builtin_trap();
  }
  if ((uint32_t)n < bufsize && memcmp(buf, full.data(), n) != 0)
    __builtin_trap();
  delete[] buf;
  delete[] text;
  return 0;
}
