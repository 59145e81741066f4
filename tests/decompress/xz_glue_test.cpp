// xz_decompress_image against a scripted decoder: the call it makes and the message each
// decoder result maps to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image_decompress.h"
#include "lib/xz/xz.h"

namespace {

// The stubs below read init_fails, result, fills_output and out_written as the script, and write
// the other fields as a record of the calls. dict_max starts at 1 so that the 0 a test expects can
// only come from a call to xz_dec_init.
struct fake_decoder {
  bool init_fails = false;
  enum xz_ret result = XZ_STREAM_END;
  int crc_inits = 0, inits = 0, runs = 0, ends = 0;
  enum xz_mode mode = XZ_SINGLE;
  uint32_t dict_max = 1;
  struct xz_buf seen = {};
  bool fills_output = true;  // out_pos = out_size on return, else out_written
  size_t out_written = 0;
} fake;

// Only its address is used, as a non-null decoder handle; the stubs ignore the handle they are
// given.
int token;
std::vector<std::string> messages;
void record(const char *m) { messages.push_back(m); }

}  // namespace

extern "C" {
void xz_crc32_init(void) { fake.crc_inits++; }
struct xz_dec *xz_dec_init(enum xz_mode mode, uint32_t dict_max) {
  fake.inits++;
  fake.mode = mode;
  fake.dict_max = dict_max;
  return fake.init_fails ? nullptr : reinterpret_cast<struct xz_dec *>(&token);
}
enum xz_ret xz_dec_run(struct xz_dec *, struct xz_buf *b) {
  fake.runs++;
  // Copied before out_pos is changed, so seen holds the buffer exactly as the caller set it up.
  fake.seen = *b;
  // Only the position moves and no byte is stored, which is why a test can pass a limit of
  // 0xFFFFFFFF with an 8-byte array.
  b->out_pos = fake.fills_output ? b->out_size : fake.out_written;
  return fake.result;
}
void xz_dec_end(struct xz_dec *) { fake.ends++; }
}

namespace {

class XzGlue : public ::testing::Test {
protected:
  // The table-driven tests also call this at the top of each case, so that counts such as ends ==
  // 1 and the message list cover one case only.
  void SetUp() override {
    fake = fake_decoder{};
    messages.clear();
  }
  uint8_t in[8] = {};
  uint8_t out[8] = {};
};

TEST_F(XzGlue, OneSingleCallRunWithTheLimitItIsGiven) {
  EXPECT_EQ(xz_decompress_image(in, sizeof in, out, 0xFFFFFFFFu, record), 0);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(fake.crc_inits, 1);
  EXPECT_EQ(fake.mode, XZ_SINGLE);
  EXPECT_EQ(fake.dict_max, 0u);
  EXPECT_EQ(fake.runs, 1);
  EXPECT_EQ(fake.ends, 1);
  EXPECT_EQ(fake.seen.in, in);
  EXPECT_EQ(fake.seen.in_pos, 0u);
  EXPECT_EQ(fake.seen.in_size, sizeof in);
  EXPECT_EQ(fake.seen.out, out);
  EXPECT_EQ(fake.seen.out_pos, 0u);
  EXPECT_EQ(fake.seen.out_size, size_t(0xFFFFFFFFu));
}

TEST_F(XzGlue, DecoderThatCannotBeCreated) {
  fake.init_fails = true;
  EXPECT_EQ(xz_decompress_image(in, sizeof in, out, sizeof out, record), -1);
  // A failed creation must stop before the decoder is run, as there is no handle to run it with.
  EXPECT_EQ(fake.runs, 0);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "XZ decompressor ran out of memory");
}

TEST_F(XzGlue, EachFailureHasItsMessageAndTheDecoderIsEnded) {
  const struct {
    // A plain int, so the table can also hold 15; it is cast to the enum when scripted.
    int ret;
    const char *message;
  } cases[] = {
      {XZ_MEM_ERROR, "XZ decompressor ran out of memory"},
      {XZ_FORMAT_ERROR, "Input is not in the XZ format (wrong magic bytes)"},
      {XZ_OPTIONS_ERROR,
       "Input was encoded with settings that are not supported by this XZ decoder"},
      {XZ_DATA_ERROR, "XZ-compressed data is corrupt"},
      {XZ_BUF_ERROR, "XZ-compressed data is corrupt"},
      {XZ_OK, "Bug in the XZ decompressor"},
      {XZ_UNSUPPORTED_CHECK, "Bug in the XZ decompressor"},
      {XZ_MEMLIMIT_ERROR, "Bug in the XZ decompressor"},
      {15, "Bug in the XZ decompressor"},  // outside the enumeration
  };
  for (const auto &c : cases) {
    SetUp();
    fake.result = static_cast<enum xz_ret>(c.ret);
    EXPECT_EQ(xz_decompress_image(in, sizeof in, out, sizeof out, record), -1) << c.ret;
    EXPECT_EQ(fake.ends, 1) << c.ret;
    // ASSERT rather than EXPECT, because the next line indexes messages[0], which an empty list
    // does not have.
    ASSERT_EQ(messages.size(), 1u) << c.ret;
    EXPECT_EQ(messages[0], c.message) << c.ret;
  }
}

// The output limit is the size the stream must decode to: a stream that ends short of it
// is as corrupt as one that runs past it (the decoder's XZ_BUF_ERROR above).
TEST_F(XzGlue, StreamEndingShortOfTheLimitIsCorrupt) {
  // The scripted result stays XZ_STREAM_END here, so the byte count alone decides: 7 written of 8
  // fails, 8 of 8 passes, and 0 of 0 passes as a complete empty output.
  const struct {
    uint32_t limit;
    size_t written;
    int result;
  } cases[] = {{8, 7, -1}, {8, 0, -1}, {1, 0, -1}, {0, 0, 0}, {8, 8, 0}};
  for (const auto &c : cases) {
    SetUp();
    fake.fills_output = false;
    fake.out_written = c.written;
    EXPECT_EQ(xz_decompress_image(in, sizeof in, out, c.limit, record), c.result) << c.limit;
    EXPECT_EQ(fake.seen.out_size, size_t(c.limit));
    EXPECT_EQ(fake.ends, 1);
    if (c.result == 0) {
      EXPECT_TRUE(messages.empty());
    } else {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0], "XZ-compressed data is corrupt");
    }
  }
}

}  // namespace
