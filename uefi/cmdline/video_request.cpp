// "video=efifb:" grammar: mode=N, WxH[-rgb|-bgr|-D], auto, list; the last valid token wins.
#include "uefi/cmdline/video_request.h"

#include <string.h>

#include "uefi/cmdline/numbers.h"

// Reads the request token by token into one global record. Each take_ function either accepts a
// whole token, stores it and moves the cursor, or returns false with the record and cursor
// unchanged, so the next one can try the same text. Text that none accepts is skipped up to the
// next comma.
__attribute__((section(".data"))) video_request_record video_request = {};

int begins_with(const char *s, const char *prefix) {
  return strncmp(s, prefix, strlen(prefix)) == 0 ? 1 : 0;
}

namespace {

bool ends_token(const char *p) { return *p == '\0' || *p == ','; }

const char *after_token(const char *p) { return *p == ',' ? p + 1 : p; }

bool is_decimal(char c) { return c >= '0' && c <= '9'; }

bool take_mode(const char **cursor) {
  const char *p = *cursor;
  if (!begins_with(p, "mode="))
    return false;
  const char *end;
  // Base 0 also allows octal and hexadecimal: "mode=0x10" is mode 16.
  uint64_t n = parse_u64_auto_base(p + 5, &end, 0);
  if (!ends_token(end))
    return false;
  video_request.kind = VIDEO_REQUEST_MODE;
  video_request.mode_or_width = static_cast<uint32_t>(n);
  *cursor = after_token(end);
  return true;
}

// "1024x768-32" gives width 1024, height 768, depth 32 and format -1; "1024x768-bgr" gives format
// 1 and depth 0.
bool take_resolution(const char **cursor) {
  const char *p = *cursor;
  if (!is_decimal(*p))
    return false;
  const char *end;
  uint64_t w = parse_u64_auto_base(p, &end, 10);
  if (end[0] != 'x' || !is_decimal(end[1]))
    return false;
  uint64_t h = parse_u64_auto_base(end + 1, &end, 10);
  int32_t format = -1;
  uint8_t depth = 0;
  if (*end == '-') {
    const char *q = end + 1;
    if (begins_with(q, "rgb")) {
      format = 0;
      end = q + 3;
    } else if (begins_with(q, "bgr")) {
      format = 1;
      end = q + 3;
    } else if (is_decimal(*q)) {
      depth = static_cast<uint8_t>(parse_u64_auto_base(q, &end, 10));
    } else {
      return false;
    }
  }
  // Nothing is stored before this test, so "800x600-rgbx" leaves an earlier request as it was.
  if (!ends_token(end))
    return false;
  video_request.kind = VIDEO_REQUEST_RESOLUTION;
  video_request.mode_or_width = static_cast<uint32_t>(w);
  video_request.height = static_cast<uint32_t>(h);
  video_request.pixel_format = format;
  video_request.depth = depth;
  *cursor = after_token(end);
  return true;
}

bool take_keyword(const char **cursor, const char *word, uint32_t kind) {
  const char *p = *cursor;
  if (!begins_with(p, word) || !ends_token(p + strlen(word)))
    return false;
  // Only the kind changes; sizes from an earlier token remain, so they have meaning only together
  // with kind.
  video_request.kind = kind;
  *cursor = after_token(p + strlen(word));
  return true;
}

}  // namespace

void parse_video_request(const char *text) {
  const char *p = text;
  while (*p != '\0') {
    if (take_mode(&p) || take_resolution(&p) || take_keyword(&p, "auto", VIDEO_REQUEST_AUTO) ||
        take_keyword(&p, "list", VIDEO_REQUEST_LIST))
      continue;
    while (!ends_token(p))
      p++;
    // Stepping over the comma also moves past an empty token, so the loop always advances.
    p = after_token(p);
  }
}
