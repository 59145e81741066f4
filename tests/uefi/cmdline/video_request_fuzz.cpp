// parse_video_request on arbitrary text: it must stop at the NUL and leave a known kind.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "uefi/cmdline/video_request.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  char *text = (char *)malloc(size + 1);
  memcpy(text, data, size);
  text[size] = '\0';
  video_request = {};
  parse_video_request(text);
  if (video_request.kind > VIDEO_REQUEST_LIST)
    abort();
  if (video_request.kind == VIDEO_REQUEST_RESOLUTION && video_request.pixel_format > 1)
    abort();
  free(text);
  return 0;
}
