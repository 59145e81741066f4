// The "video=efifb:" grammar: which tokens count and what they leave in video_request.
#include <gtest/gtest.h>

#include "uefi/cmdline/video_request.h"

namespace {

// Feeds option strings to parse_video_request and compares every field of the global video_request
// afterwards. Each row runs as its own test from a known starting state, so a field that the
// parser should leave alone shows up when it changes. A separate test makes several calls in a
// row, because the parser never resets the record itself.
struct grammar_row {
  const char *text;
  uint32_t kind;
  uint32_t mode_or_width;
  uint32_t height;
  // In a parsed resolution -1 means that no format was given; -7 is only the starting value.
  int32_t pixel_format;
  uint8_t depth;
};

// Fields a row does not care about start (and must stay) at the marker values below.
constexpr uint32_t UNTOUCHED = 0xdeadbeef;

// Numbers follow C prefixes, so "010" is octal 8, and "08" is refused because 8 is not an octal
// digit. Large values wrap to the field: 4294967297 becomes 1 in 32 bits, and a depth of 256
// becomes 0 in 8 bits. Mode number and width share one field, so in the last row mode=5 replaces
// 640 while the height of 480 stays.
const grammar_row rows[] = {
    {"", VIDEO_REQUEST_NONE, UNTOUCHED, UNTOUCHED, -7, 7},
    {"bogus,,x", VIDEO_REQUEST_NONE, UNTOUCHED, UNTOUCHED, -7, 7},
    {"mode=", VIDEO_REQUEST_MODE, 0, UNTOUCHED, -7, 7},
    {"mode=,", VIDEO_REQUEST_MODE, 0, UNTOUCHED, -7, 7},
    {"mode=3", VIDEO_REQUEST_MODE, 3, UNTOUCHED, -7, 7},
    {"mode=0x10", VIDEO_REQUEST_MODE, 16, UNTOUCHED, -7, 7},
    {"mode=0X1f", VIDEO_REQUEST_MODE, 31, UNTOUCHED, -7, 7},
    {"mode=010", VIDEO_REQUEST_MODE, 8, UNTOUCHED, -7, 7},
    {"mode=08", VIDEO_REQUEST_NONE, UNTOUCHED, UNTOUCHED, -7, 7},
    {"mode=4294967297", VIDEO_REQUEST_MODE, 1, UNTOUCHED, -7, 7},
    {"mode =1", VIDEO_REQUEST_NONE, UNTOUCHED, UNTOUCHED, -7, 7},
    {"1024x768", VIDEO_REQUEST_RESOLUTION, 1024, 768, -1, 0},
    {"1024x768-rgb", VIDEO_REQUEST_RESOLUTION, 1024, 768, 0, 0},
    {"1024x768-bgr", VIDEO_REQUEST_RESOLUTION, 1024, 768, 1, 0},
    {"1024x768-32", VIDEO_REQUEST_RESOLUTION, 1024, 768, -1, 32},
    {"1024x768-0", VIDEO_REQUEST_RESOLUTION, 1024, 768, -1, 0},
    {"1024x768-256", VIDEO_REQUEST_RESOLUTION, 1024, 768, -1, 0},
    {"1024X768", VIDEO_REQUEST_NONE, UNTOUCHED, UNTOUCHED, -7, 7},
    {"1024x", VIDEO_REQUEST_NONE, UNTOUCHED, UNTOUCHED, -7, 7},
    {"x768", VIDEO_REQUEST_NONE, UNTOUCHED, UNTOUCHED, -7, 7},
    {"1024x768-", VIDEO_REQUEST_NONE, UNTOUCHED, UNTOUCHED, -7, 7},
    {"1024x768-rgbx", VIDEO_REQUEST_NONE, UNTOUCHED, UNTOUCHED, -7, 7},
    {"1024x768-RGB", VIDEO_REQUEST_NONE, UNTOUCHED, UNTOUCHED, -7, 7},
    {"1024x768x", VIDEO_REQUEST_NONE, UNTOUCHED, UNTOUCHED, -7, 7},
    {"auto", VIDEO_REQUEST_AUTO, UNTOUCHED, UNTOUCHED, -7, 7},
    {"list", VIDEO_REQUEST_LIST, UNTOUCHED, UNTOUCHED, -7, 7},
    {"autox", VIDEO_REQUEST_NONE, UNTOUCHED, UNTOUCHED, -7, 7},
    {"lists", VIDEO_REQUEST_NONE, UNTOUCHED, UNTOUCHED, -7, 7},
    {"AUTO", VIDEO_REQUEST_NONE, UNTOUCHED, UNTOUCHED, -7, 7},
    // The last valid token decides the kind; fields of earlier tokens stay.
    {"800x600-rgb,bogus,auto", VIDEO_REQUEST_AUTO, 800, 600, 0, 0},
    {"auto,bogus", VIDEO_REQUEST_AUTO, UNTOUCHED, UNTOUCHED, -7, 7},
    {"list,1024x768", VIDEO_REQUEST_RESOLUTION, 1024, 768, -1, 0},
    {"mode=2,640x480-16,list", VIDEO_REQUEST_LIST, 640, 480, -1, 16},
    {"640x480-bgr,mode=5", VIDEO_REQUEST_MODE, 5, 480, 1, 0},
};

class VideoGrammar : public ::testing::TestWithParam<grammar_row> {};

TEST_P(VideoGrammar, LeavesTheRecordAsTheTokensSay) {
  const grammar_row &row = GetParam();
  // Must come before the parse, which writes only the fields its tokens name.
  video_request = {VIDEO_REQUEST_NONE, UNTOUCHED, UNTOUCHED, -7, 7};
  parse_video_request(row.text);
  EXPECT_EQ(video_request.kind, row.kind);
  EXPECT_EQ(video_request.mode_or_width, row.mode_or_width);
  EXPECT_EQ(video_request.height, row.height);
  EXPECT_EQ(video_request.pixel_format, row.pixel_format);
  EXPECT_EQ(video_request.depth, row.depth);
}

// The prefix names these cases Rows/VideoGrammar, which keeps them apart from the plain
// VideoGrammar test that follows.
INSTANTIATE_TEST_SUITE_P(Rows, VideoGrammar, ::testing::ValuesIn(rows));

TEST(VideoGrammar, EachCallGoesOnFromThePreviousState) {
  video_request = {};
  parse_video_request("1024x768-bgr");
  // A call without a valid token leaves even the kind as it was.
  parse_video_request("bogus");
  EXPECT_EQ(video_request.kind, VIDEO_REQUEST_RESOLUTION);
  parse_video_request("auto");
  EXPECT_EQ(video_request.kind, VIDEO_REQUEST_AUTO);
  // The format still comes from the first call, since "auto" sets nothing but the kind.
  EXPECT_EQ(video_request.pixel_format, 1);
}

TEST(BeginsWith, ComparesTheWholePrefixCaseSensitively) {
  EXPECT_EQ(begins_with("mode=1", "mode="), 1);
  // The text ends before the prefix does, which counts as no match.
  EXPECT_EQ(begins_with("mode", "mode="), 0);
  EXPECT_EQ(begins_with("Mode=1", "mode="), 0);
  EXPECT_EQ(begins_with("anything", ""), 1);
}

}  // namespace
