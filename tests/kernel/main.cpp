// The test kernel: reports what it was started with, then exits QEMU with its status.
#include "tests/kernel/kernel.h"
#include "tests/kernel/layout.h"

// Runs the reports in a fixed order on one TkContext, which carries the output, the CRC table, the
// known memory and the status bits. The status line comes after the reports because they add their
// bits to k.status as they go, and the same value becomes the exit code.
extern "C" [[noreturn]] void tk_main(const TkEntryState *entry) {
  TkContext k(entry->load);
  k.out.line("tk", "begin");
  k.out.line_hex32("load", entry->load);
  k.out.line_hex32("r0", entry->r0);
  k.out.line_hex32("r1", entry->r1);
  k.out.line_hex32("r2", entry->r2);
  tk_report_cpu(k, *entry);
  tk_report_checksum(k);
  tk_report_boot_params(k, entry->r2);
  k.out.line_dec("status", k.status);
  k.out.line("tk", "end");
  TkReport::exit(k.status);
}

void tk_report_checksum(TkContext &k) {
  const uint8_t *image = reinterpret_cast<const uint8_t *>(k.load);
  const uint32_t size = tk_le32(image + TK_OFF_IMAGE_SIZE);
  const uint32_t stored = tk_le32(image + TK_OFF_CRC32);
  // The stored CRC counts its own word as 0, so the sum runs in three pieces: bytes 0 to 11, four
  // zeros in place of 12 to 15, then 16 to the end.
  const uint8_t zero[4] = {0, 0, 0, 0};
  uint32_t crc = k.crc.update(0, image, TK_OFF_CRC32);
  crc = k.crc.update(crc, zero, 4);
  crc = k.crc.update(crc, image + TK_OFF_CRC32 + 4, size - TK_OFF_CRC32 - 4);
  k.out.line_dec("image_size", size);
  k.out.line_dec("code_size", tk_le32(image + TK_OFF_CODE_SIZE));
  k.out.line_hex32("crc_stored", stored);
  k.out.line_hex32("crc_computed", crc);
  k.out.line("checksum", crc == stored ? "ok" : "bad");
  if (crc != stored)
    k.status |= TK_STATUS_CHECKSUM;
}
