// The timed key wait on the simulated firmware's virtual clock.
#include "tests/uefi/console/console_fixture.h"

namespace {

// Drives wait_key_with_timeout on a virtual clock that counts 100 ns ticks, while the timeout
// argument is in microseconds. Tests queue a key or make a firmware service fail, call the wait,
// then compare the status, the clock and the number of events still open, which must return to
// zero.
TEST_F(ConsoleTest, KeyAlreadyPendingEndsAtOnce) {
  fw.console().queue_key(0, u'k');
  EFI_INPUT_KEY key{};
  EXPECT_EQ(wait_key_with_timeout(10000000, &key), EFI_SUCCESS);
  EXPECT_EQ(key.UnicodeChar, u'k');
  EXPECT_EQ(fw.events().now(), 0u);
  EXPECT_EQ(fw.events().open_count(), 0u);
  EXPECT_EQ(fw.events().last_timer_type(), (UINT32)TimerRelative);
  EXPECT_EQ(fw.events().last_trigger_time(), 100000000u);  // 10 s in 100 ns units
}

TEST_F(ConsoleTest, KeyLaterOrTimeout) {
  // The key arrives at tick 5000, while the timeout of 1000 microseconds is 10000 ticks, so the
  // key wins and the clock stops at 5000.
  fw.console().queue_key(SCAN_ESC, 0, 5000);
  EFI_INPUT_KEY key{};
  EXPECT_EQ(wait_key_with_timeout(1000, &key), EFI_SUCCESS);
  EXPECT_EQ(key.ScanCode, SCAN_ESC);
  EXPECT_EQ(fw.events().now(), 5000u);

  EFI_INPUT_KEY untouched = {0x1234, 0x5678};
  EXPECT_EQ(wait_key_with_timeout(4000000000u, &untouched), EFI_TIMEOUT);
  EXPECT_EQ(untouched.ScanCode, 0x1234);
  EXPECT_EQ(untouched.UnicodeChar, 0x5678);
  EXPECT_EQ(fw.events().now(), 5000u + 40000000000ull);  // no 32-bit overflow
  EXPECT_EQ(fw.events().open_count(), 0u);
}

TEST_F(ConsoleTest, NoConInCreatesNothing) {
  fw.system_table()->ConIn = nullptr;
  EFI_INPUT_KEY key;
  EXPECT_EQ(wait_key_with_timeout(1, &key), EFI_UNSUPPORTED);
  EXPECT_EQ(fw.call_count("CreateEvent"), 0u);
}

TEST_F(ConsoleTest, FailuresArePassedOnAndTheTimerClosed) {
  struct {
    const char *service;
    EFI_STATUS status;
    bool key_pending;
  } rows[] = {
      {"CreateEvent", EFI_OUT_OF_RESOURCES, false},
      {"SetTimer", EFI_INVALID_PARAMETER, false},
      {"WaitForEvent", EFI_UNSUPPORTED, false},
      {"ConIn.ReadKeyStroke", EFI_DEVICE_ERROR, true},
  };
  for (auto &r : rows) {
    // ReadKeyStroke matters only once a key is there; without one this row would end in a timeout
    // instead of the device error.
    if (r.key_pending)
      fw.console().queue_key(0, u'x');
    fw.fail_call(r.service, 1, r.status);
    EFI_INPUT_KEY key;
    EXPECT_EQ(wait_key_with_timeout(100, &key), r.status) << r.service;
    EXPECT_EQ(fw.events().open_count(), 0u) << r.service;
  }
}

}  // namespace
