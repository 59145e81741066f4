// The graphics request that "video=efifb:..." leaves for the display step.
#pragma once
#include <stdint.h>

enum : uint32_t {
  VIDEO_REQUEST_NONE = 0,
  VIDEO_REQUEST_MODE = 1,
  VIDEO_REQUEST_RESOLUTION = 2,
  VIDEO_REQUEST_AUTO = 3,
  VIDEO_REQUEST_LIST = 4,
};

struct video_request_record {
  uint32_t kind;
  uint32_t mode_or_width;  // mode number, or width in pixels
  uint32_t height;
  int32_t pixel_format;  // -1 any, 0 RGB only, 1 BGR only
  uint8_t depth;         // required mode depth in bits, 0 = any
};

extern video_request_record video_request;

// Parses the text after "efifb:" (tokens separated by ",") into video_request.
void parse_video_request(const char *text);

// 1 when s starts with the whole of prefix, else 0.
int begins_with(const char *s, const char *prefix);
