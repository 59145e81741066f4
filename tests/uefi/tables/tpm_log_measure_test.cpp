// Sizes of event logs and final events, including logs that reach past what was reported.
#include <gtest/gtest.h>

#include "tests/uefi/tables/tpm_log_builder.h"
#include "uefi/tables/tpm_log.h"

namespace {

// Algorithm ids with their digest sizes in bytes, used both for the Spec ID table and for the
// events, so that the two agree unless a test makes them differ.
const std::vector<std::pair<uint16_t, uint16_t>> SHA1_SHA256 = {{0x0004, 20}, {0x000b, 32}};

// A crypto-agile log: the TCG_EfiSpecIDEvent, then `events` agile events of data_size bytes.
struct agile_log {
  tpm_log_builder log;
  // Offsets, not pointers, because the byte vector may move while events are still being added.
  std::vector<size_t> starts;

  explicit agile_log(int events, uint32_t data_size = 10) {
    log.spec_id_event(SHA1_SHA256);
    for (int i = 0; i < events; i++) {
      starts.push_back(log.size());
      // Type 13 and not 0, as an event of type 0 without data measures zero.
      log.agile_event(13, SHA1_SHA256, data_size);
    }
  }
  const uint8_t *at(size_t off) const { return log.bytes.data() + off; }
  const uint8_t *end() const { return log.bytes.data() + log.size(); }
};

// PCR, type and digest count (12), each digest behind its 2-byte id, the data size (4) and 10
// bytes of data: 82 in all.
constexpr uint32_t AGILE_EVENT_BYTES = 12 + 2 + 20 + 2 + 32 + 4 + 10;

TEST(AgileEventSize, MeasuresDigestsByTheSpecIdTable) {
  agile_log l(1);
  EXPECT_EQ(agile_event_size(l.at(l.starts[0]), l.end(), l.at(0), l.end()), AGILE_EVENT_BYTES);
}

struct spec_id_row {
  const char *what;
  const char *signature;
  uint32_t pcr;
  uint32_t type;
  // Offset 8 follows the 4-byte PCR index and the 4-byte type, so this is the first byte of the
  // digest, which has to be zero in a Spec ID event.
  uint8_t digest_byte_at_8;
};

// Each row spoils one field of an otherwise valid header; the event behind it is sound, so a zero
// can only come from the header.
TEST(AgileEventSize, IsZeroWithoutASpecIdEvent) {
  const spec_id_row rows[] = {
      {"signature", "Spec ID Event02", 0, 3, 0},
      {"sixteenth byte not NUL", "Spec ID Event03x", 0, 3, 0},
      {"PCR index", "Spec ID Event03", 1, 3, 0},
      {"event type", "Spec ID Event03", 0, 4, 0},
      {"digest", "Spec ID Event03", 0, 3, 1},
  };
  for (const spec_id_row &r : rows) {
    tpm_log_builder b;
    b.spec_id_event(SHA1_SHA256, r.signature, r.pcr, r.type);
    b.bytes[8] = r.digest_byte_at_8;
    size_t ev = b.size();
    b.agile_event(13, SHA1_SHA256, 10);
    const uint8_t *base = b.bytes.data(), *end = base + b.size();
    EXPECT_EQ(agile_event_size(base + ev, end, base, end), 0u) << r.what;
  }
}

TEST(AgileEventSize, IsZeroForUnknownIdsCountMismatchAndEmptyNoAction) {
  tpm_log_builder b;
  b.spec_id_event(SHA1_SHA256);
  size_t unknown = b.size();
  // The second id is not in the Spec ID table, so the length of its digest cannot be known.
  b.agile_event(13, {{0x0004, 20}, {0x0012, 48}}, 10);
  size_t short_count = b.size();
  // One digest where the table lists two algorithms.
  b.agile_event(13, {{0x0004, 20}}, 10);
  size_t empty = b.size();
  b.agile_event(0, SHA1_SHA256, 0);
  size_t type0_data = b.size();
  // The same type with a single byte of data is measured normally: 12 + 22 + 34 + 4 + 1 = 73.
  b.agile_event(0, SHA1_SHA256, 1);
  const uint8_t *base = b.bytes.data(), *end = base + b.size();
  EXPECT_EQ(agile_event_size(base + unknown, end, base, end), 0u);
  EXPECT_EQ(agile_event_size(base + short_count, end, base, end), 0u);
  EXPECT_EQ(agile_event_size(base + empty, end, base, end), 0u);
  EXPECT_EQ(agile_event_size(base + type0_data, end, base, end), 12u + 22 + 34 + 4 + 1);
}

TEST(AgileEventSize, AnEventReachingPastItsEndMeasuresZero) {
  agile_log l(1);
  const uint8_t *ev = l.at(l.starts[0]);
  // Tries each possible cut from 0 to 81 bytes, so the end falls once inside every field. The
  // header keeps its full extent, which leaves the event's own end as the only thing short.
  for (uint32_t cut = 0; cut < AGILE_EVENT_BYTES; cut++)
    EXPECT_EQ(agile_event_size(ev, ev + cut, l.at(0), l.end()), 0u) << cut;
  // A Spec ID table that claims more algorithms than the log holds.
  agile_log big(1);
  // Offset 56 is the algorithm count: 32 bytes of event header, 16 of signature, 4 of platform
  // class and 4 of versions come before it. It now says 65535 entries of 4 bytes, far more than
  // the log has.
  big.log.bytes[56] = 0xff, big.log.bytes[57] = 0xff;
  EXPECT_EQ(agile_event_size(big.at(big.starts[0]), big.end(), big.at(0), big.end()), 0u);
}

struct log_size_row {
  const char *what;
  int events;
  int last;         // index of the last event, -1 = EventLogLastEntry 0
  size_t trim;      // bytes of the last event that the extent leaves out
  bool whole_last;  // the size ends after the last event, else at its start
};

// With two algorithms the Spec ID event takes 69 bytes, so three events start at 69, 151 and 233.
// The whole log measures 233 + 82 = 315; with one byte cut off, the last event cannot be measured
// and the size falls back to its start, 233. A null last entry gives 0, even with events in the
// log.
TEST(MeasureTpmLog, AgileLogSizes) {
  const log_size_row rows[] = {
      {"three events", 3, 2, 0, true},
      {"last entry 0", 3, -1, 0, false},
      {"last event cut by the extent", 3, 2, 1, false},
      {"only the TCG_EfiSpecIDEvent", 0, -1, 0, false},
  };
  for (const log_size_row &r : rows) {
    agile_log l(r.events);
    tpm_log_view v = {};
    v.format = TPM_LOG_FORMAT_TCG_2;
    v.location = l.at(0);
    v.last_entry = r.last < 0 ? nullptr : l.at(l.starts[r.last]);
    v.log_end = l.end() - r.trim;
    tpm_log_sizes s;
    ASSERT_TRUE(measure_tpm_log(v, &s)) << r.what;
    uint32_t want =
        r.last < 0 ? 0 : (uint32_t)l.starts[r.last] + (r.whole_last ? AGILE_EVENT_BYTES : 0);
    EXPECT_EQ(s.log_size, want) << r.what;
    EXPECT_EQ(s.final_events_bytes, 0u) << r.what;
  }
}

// A legacy event is 32 bytes plus its data. The first takes 37, so the log measures 37 + 32 + 7 =
// 76, and 37 once the extent is a byte short.
TEST(MeasureTpmLog, LegacyLogIsMeasuredByEventSize) {
  tpm_log_builder b;
  b.pcr_event(8, 5);
  size_t last = b.size();
  b.pcr_event(8, 7);
  tpm_log_view v = {};
  v.format = TPM_LOG_FORMAT_TCG_1_2;
  v.location = b.bytes.data();
  v.last_entry = b.bytes.data() + last;
  v.log_end = b.bytes.data() + b.size();
  tpm_log_sizes s;
  ASSERT_TRUE(measure_tpm_log(v, &s));
  EXPECT_EQ(s.log_size, last + 32 + 7);
  v.log_end -= 1;
  ASSERT_TRUE(measure_tpm_log(v, &s));
  EXPECT_EQ(s.log_size, last);
}

// A last entry before the start or beyond the end makes the measurement return false, unlike a
// last event that is merely cut, which still succeeds with a smaller size.
TEST(MeasureTpmLog, LastEntryOutsideTheLogCannotBeCopied) {
  agile_log l(2);
  tpm_log_view v = {};
  v.format = TPM_LOG_FORMAT_TCG_2;
  v.location = l.at(l.starts[0]);
  v.last_entry = l.at(0);
  v.log_end = l.end();
  tpm_log_sizes s;
  EXPECT_FALSE(measure_tpm_log(v, &s));
  v.location = l.at(0);
  v.last_entry = l.end() + 1;
  EXPECT_FALSE(measure_tpm_log(v, &s));
}

// A final-events table: Version, NumberOfEvents, then the events.
struct final_table {
  tpm_log_builder t;
  // The count is free of what is appended later, so a test can claim more or fewer events than
  // there are.
  explicit final_table(uint64_t number_of_events) { t.u64(1), t.u64(number_of_events); }
};

// The walk ends at the stated count or at the first event that measures zero, and keeps what it
// had. Only the low 32 bits of the count are used, as a signed number: 0xffffffff is negative and
// 0x100000000 is 0, so both give no events.
TEST(MeasureTpmLog, FinalEventsStopAtTheFirstUnmeasurableEvent) {
  agile_log l(1);
  struct row {
    const char *what;
    uint64_t number;
    int good_events;  // measurable events before a bad one
    bool bad_third;   // a third event with an unknown algorithm
    size_t trim;
    uint32_t expected_events;
  } rows[] = {
      {"two of two", 2, 2, false, 0, 2},
      {"count above the events held", 5, 2, false, 0, 2},
      {"third has an unknown id", 3, 2, true, 0, 2},
      {"none", 0, 2, false, 0, 0},
      {"negative low word", 0xffffffffull, 2, false, 0, 0},
      {"high word only", 0x100000000ull, 2, false, 0, 0},
      {"second cut by the extent", 2, 2, false, 1, 1},
  };
  for (const row &r : rows) {
    final_table f(r.number);
    for (int i = 0; i < r.good_events; i++)
      f.t.agile_event(13, SHA1_SHA256, 10);
    if (r.bad_third)
      f.t.agile_event(13, {{0x0004, 20}, {0x0099, 4}}, 10);
    tpm_log_view v = {};
    v.format = TPM_LOG_FORMAT_TCG_2;
    v.location = l.at(0);
    v.log_end = l.end();
    v.final_table = f.t.bytes.data();
    // One byte less cuts the second event, and 82 bytes remain instead of 164. The 16-byte table
    // header is in neither figure.
    v.final_end = f.t.bytes.data() + f.t.size() - r.trim;
    tpm_log_sizes s;
    ASSERT_TRUE(measure_tpm_log(v, &s));
    EXPECT_EQ(s.final_events_bytes, r.expected_events * AGILE_EVENT_BYTES) << r.what;
    // The same table behind a legacy log is left out entirely.
    v.format = TPM_LOG_FORMAT_TCG_1_2;
    ASSERT_TRUE(measure_tpm_log(v, &s));
    EXPECT_EQ(s.final_events_bytes, 0u) << r.what;
  }
}

// The log opens with an ordinary event, so no digest sizes are known and neither its last event
// nor the final ones can be measured. That is no error: the call succeeds with both sizes 0, the
// log size being the offset of the last entry.
TEST(MeasureTpmLog, FinalEventsNeedASpecIdLog) {
  tpm_log_builder plain;
  plain.pcr_event(8, 40);
  final_table f(1);
  f.t.agile_event(13, SHA1_SHA256, 10);
  tpm_log_view v = {};
  v.format = TPM_LOG_FORMAT_TCG_2;
  v.location = plain.bytes.data();
  v.last_entry = plain.bytes.data();
  v.log_end = plain.bytes.data() + plain.size();
  v.final_table = f.t.bytes.data();
  v.final_end = f.t.bytes.data() + f.t.size();
  tpm_log_sizes s;
  ASSERT_TRUE(measure_tpm_log(v, &s));
  EXPECT_EQ(s.log_size, 0u);
  EXPECT_EQ(s.final_events_bytes, 0u);
}

}  // namespace
