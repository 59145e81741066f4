// The levelled log.
#include "uefi/console/console.h"
#include "uefi/console/format.h"

INT32 message_threshold = MESSAGE_THRESHOLD_DEFAULT;

int log_printf(const char *format, ...) {
  INT32 threshold = message_threshold;
  const char *text = format;
  int level = -1;
  bool prefix = false;
  if (text[0] == '\001') {
    if (text[1] >= '0' && text[1] <= '7') {
      level = text[1] - '0';
      prefix = true;
      text += 2;
    } else if (text[1] == 'c') {
      text += 2;
    }
  }
  if (level >= threshold)
    return 0;
  if (prefix)
    console_write_utf8("EFI stub: ");
  char buffer[MESSAGE_BUFFER_SIZE];
  va_list ap;
  va_start(ap, format);
  int n = STUB_FMT(vsnprintf)(buffer, sizeof buffer, text, ap);
  va_end(ap);
  console_write_utf8(buffer);
  if (n > MESSAGE_BUFFER_SIZE - 1) {
    console_write_utf8("[Message truncated]\n");
    return -1;
  }
  return n;
}
