// Freestanding string, memory and division routines of the image (standard semantics).
//
// In the image these are the C library names. The unit tests build the same sources with
// VOREL_RT_TEST_NAMES, which prefixes every name with "vorel_rt_" so that they live next to
// the C library's own routines; every other test build of project code simply uses the C
// library (this header then includes <string.h>).
#pragma once

#include <stddef.h>
#include <stdint.h>

#if defined(VOREL_RT_TEST_NAMES)
#define VOREL_RT(name) vorel_rt_##name
#else
#define VOREL_RT(name) name
#endif

#if defined(VOREL_IMAGE) || defined(VOREL_RT_TEST_NAMES)
#ifdef __cplusplus
extern "C" {
#endif
size_t VOREL_RT(strlen)(const char *s);
size_t VOREL_RT(strnlen)(const char *s, size_t max);
int VOREL_RT(strcmp)(const char *a, const char *b);
int VOREL_RT(strncmp)(const char *a, const char *b, size_t n);
char *VOREL_RT(strchr)(const char *s, int c);
char *VOREL_RT(strrchr)(const char *s, int c);
char *VOREL_RT(strstr)(const char *haystack, const char *needle);
void *VOREL_RT(memset)(void *dst, int c, size_t n);
// Copies from the lowest address upwards, so it also serves overlaps with dst < src.
void *VOREL_RT(memcpy)(void *dst, const void *src, size_t n);
void *VOREL_RT(memmove)(void *dst, const void *src, size_t n);
int VOREL_RT(memcmp)(const void *a, const void *b, size_t n);
void *VOREL_RT(memchr)(const void *s, int c, size_t n);

// Every division routine (lib/divide.S) branches to __aeabi_idiv0 when the divisor is 0,
// and that calls report_div_by_zero. lib/ holds a weak default that spins; the boot code
// provides the real one (fatal halt with "Attempting division by 0!").
void VOREL_RT(report_div_by_zero)(void) __attribute__((noreturn));
#ifdef __cplusplus
}
#endif
#else
#include <string.h>
#endif
