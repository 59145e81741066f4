// The A32 division helpers against the host compiler's division, over edge values, and
// their zero-divisor path into report_div_by_zero.
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdint>
#include <vector>

#include "lib/runtime.h"

namespace {

// Quotient and remainder in the order the 32-bit helpers leave them, r0 then r1.
struct Pair32 {
  uint32_t q, r;
};
struct Pair64 {
  uint64_t q, r;
};

// The helpers return results in r0..r3, which the procedure-call standard cannot express
// for a C prototype; call them directly.
Pair32 call_uidivmod(uint32_t n, uint32_t d) {
  // The register variables pin the operands to the registers the helper expects. They are in-out
  // operands because the helper replaces the dividend with the quotient and the divisor with the
  // remainder.
  register uint32_t r0 asm("r0") = n;
  register uint32_t r1 asm("r1") = d;
  // The compiler does not know that this text makes a call, so the clobber list has to name the
  // other registers a call may change, including lr, which bl itself overwrites.
  asm volatile("bl vorel_rt___aeabi_uidivmod"
               : "+r"(r0), "+r"(r1)
               :
               : "r2", "r3", "ip", "lr", "cc", "memory");
  return {r0, r1};
}

// Only r0 is returned, but r1 must stay an in-out operand: the helper may change it, and as a
// plain input the compiler could assume it still holds the divisor.
uint32_t call_uidiv(uint32_t n, uint32_t d) {
  register uint32_t r0 asm("r0") = n;
  register uint32_t r1 asm("r1") = d;
  asm volatile("bl vorel_rt___aeabi_uidiv"
               : "+r"(r0), "+r"(r1)
               :
               : "r2", "r3", "ip", "lr", "cc", "memory");
  return r0;
}

// Signed operands travel as raw 32-bit patterns, and the tests cast the results back to int32_t
// before comparing them.
Pair32 call_idivmod(int32_t n, int32_t d) {
  register uint32_t r0 asm("r0") = uint32_t(n);
  register uint32_t r1 asm("r1") = uint32_t(d);
  asm volatile("bl vorel_rt___aeabi_idivmod"
               : "+r"(r0), "+r"(r1)
               :
               : "r2", "r3", "ip", "lr", "cc", "memory");
  return {r0, r1};
}

uint32_t call_idiv(int32_t n, int32_t d) {
  register uint32_t r0 asm("r0") = uint32_t(n);
  register uint32_t r1 asm("r1") = uint32_t(d);
  asm volatile("bl vorel_rt___aeabi_idiv"
               : "+r"(r0), "+r"(r1)
               :
               : "r2", "r3", "ip", "lr", "cc", "memory");
  return r0;
}

// Each 64-bit value takes a register pair with the low word first, so a divisor of 0x100000000 is
// passed as r2 = 0 and r3 = 1. The quotient comes back in r0 and r1, the remainder in r2 and r3,
// which is why r2 and r3 are operands here and not clobbers.
Pair64 call_uldivmod(uint64_t n, uint64_t d) {
  register uint32_t r0 asm("r0") = uint32_t(n);
  register uint32_t r1 asm("r1") = uint32_t(n >> 32);
  register uint32_t r2 asm("r2") = uint32_t(d);
  register uint32_t r3 asm("r3") = uint32_t(d >> 32);
  asm volatile("bl vorel_rt___aeabi_uldivmod"
               : "+r"(r0), "+r"(r1), "+r"(r2), "+r"(r3)
               :
               : "ip", "lr", "cc", "memory");
  return {r0 | uint64_t(r1) << 32, r2 | uint64_t(r3) << 32};
}

std::vector<uint32_t> edge_values32() {
  std::vector<uint32_t> v = {0,          1,          2,          3,          5,          7,
                             9,          10,         100,        1000,       0x3ff,      0x400,
                             0xffff,     0x10000,    0x12345678, 0x55555555, 0x7ffffffe, 0x7fffffff,
                             0x80000000, 0x80000001, 0xaaaaaaaa, 0xfffffffe, 0xffffffff};
  // Adds each power of two with both neighbours, where shift and compare steps tend to go wrong by
  // one. Bit 31 adds 0x80000000, 0x7fffffff and 0x80000001. Some values repeat, which only costs
  // time: the 119 entries make 14161 pairs.
  for (int b = 0; b < 32; b++) {
    v.push_back(1u << b);
    v.push_back((1u << b) - 1);
    v.push_back((1u << b) + 1);
  }
  return v;
}

TEST(RuntimeDivide, UnsignedMatchesHost) {
  const auto vals = edge_values32();
  for (uint32_t n : vals) {
    for (uint32_t d : vals) {
      // Zero is in the list as a dividend; as a divisor it would be undefined in the host's own
      // division, so it has a separate test.
      if (d == 0)
        continue;
      const Pair32 got = call_uidivmod(n, d);
      ASSERT_EQ(got.q, n / d) << n << " / " << d;
      ASSERT_EQ(got.r, n % d) << n << " % " << d;
      ASSERT_EQ(call_uidiv(n, d), n / d) << n << " / " << d;
    }
  }
}

TEST(RuntimeDivide, SignedMatchesHost) {
  const auto vals = edge_values32();
  for (uint32_t un : vals) {
    for (uint32_t ud : vals) {
      const int32_t n = int32_t(un), d = int32_t(ud);
      if (d == 0)
        continue;
      // INT32_MIN / -1 overflows; the helper wraps to INT32_MIN with remainder 0.
      const bool overflow = n == INT32_MIN && d == -1;
      // The expected values are picked before dividing, because INT32_MIN / -1 and its remainder
      // are undefined in C++ and must not be evaluated on the host side.
      const int32_t q = overflow ? INT32_MIN : n / d, r = overflow ? 0 : n % d;
      const Pair32 got = call_idivmod(n, d);
      ASSERT_EQ(int32_t(got.q), q) << n << " / " << d;
      ASSERT_EQ(int32_t(got.r), r) << n << " % " << d;
      ASSERT_EQ(int32_t(call_idiv(n, d)), q) << n << " / " << d;
    }
  }
}

TEST(RuntimeDivide, Unsigned64MatchesHost) {
  std::vector<uint64_t> vals = {0,
                                1,
                                2,
                                3,
                                7,
                                10,
                                1000000007,
                                0xffffffffull,
                                0x100000000ull,
                                0x100000001ull,
                                0x123456789abcdef0ull,
                                0x7fffffffffffffffull,
                                0x8000000000000000ull,
                                0xfffffffffffffffeull,
                                0xffffffffffffffffull,
                                0x00000001ffffffffull,
                                0xffffffff00000000ull,
                                10000000000000000000ull};
  // Steps of three keep the number of pairs down and still reach bit 63. The third value sets low
  // bits under a high one: bit 33 gives 0x200005a5a, a divisor with both words in use.
  for (int b = 0; b < 64; b += 3) {
    vals.push_back(1ull << b);
    vals.push_back((1ull << b) - 1);
    vals.push_back((1ull << b) | 0x5a5a);
  }
  for (uint64_t n : vals) {
    for (uint64_t d : vals) {
      if (d == 0)
        continue;
      const Pair64 got = call_uldivmod(n, d);
      ASSERT_EQ(got.q, n / d) << n << " / " << d;
      ASSERT_EQ(got.r, n % d) << n << " % " << d;
    }
  }
}

// Shared between the test and the report function below: the test fills the jump buffer before
// each division, and the report function counts the call and jumps back through it.
std::jmp_buf zero_divisor_exit;
int zero_divisor_reports;

}  // namespace

// Stands in for the boot code's fatal halt.
extern "C" void vorel_rt_report_div_by_zero() {
  zero_divisor_reports++;
  // Jumping out means the helper never resumes after its report. The frames skipped on the way
  // hold no objects with destructors, which longjmp would not run.
  std::longjmp(zero_divisor_exit, 1);
}

namespace {

TEST(RuntimeDivide, ZeroDivisorReachesReport) {
  // The lambdas capture nothing, so they convert to plain function pointers. The two 64-bit cases
  // differ in whether the dividend has a high word.
  const struct {
    const char *name;
    void (*divide)();
  } cases[] = {
      {"uidiv", [] { call_uidiv(5, 0); }},
      {"uidivmod", [] { call_uidivmod(0, 0); }},
      {"idiv", [] { call_idiv(-5, 0); }},
      {"idivmod", [] { call_idivmod(INT32_MIN, 0); }},
      {"uldivmod", [] { call_uldivmod(0x100000000ull, 0); }},
      {"uldivmod small", [] { call_uldivmod(7, 0); }},
  };
  for (const auto &c : cases) {
    zero_divisor_reports = 0;
    // The direct return gives 0 and runs the division; the jump from the report function returns
    // here with 1 and skips the block. A helper that comes back normally reaches ADD_FAILURE
    // instead.
    if (setjmp(zero_divisor_exit) == 0) {
      c.divide();
      ADD_FAILURE() << c.name << " returned from a zero divisor";
    }
    EXPECT_EQ(zero_divisor_reports, 1) << c.name;
  }
}

// A divisor of the form 2^32 * k must not be taken for zero.
TEST(RuntimeDivide, Unsigned64HighWordOnlyDivisorIsNotZero) {
  // The divisor's low word is 0, so a zero test on that word alone would fail here. The dividend
  // is 0xffffffff * 2^32 + 0xffffffff, which gives the same value for quotient and remainder.
  const Pair64 got = call_uldivmod(0xffffffffffffffffull, 0x100000000ull);
  EXPECT_EQ(got.q, 0xffffffffull);
  EXPECT_EQ(got.r, 0xffffffffull);
}

}  // namespace
