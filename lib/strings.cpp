// NUL-terminated string routines.
#include "lib/runtime.h"

extern "C" {

size_t VOREL_RT(strlen)(const char *s) {
  const char *p = s;
  while (*p)
    p++;
  return size_t(p - s);
}

size_t VOREL_RT(strnlen)(const char *s, size_t max) {
  size_t n = 0;
  while (n < max && s[n])
    n++;
  return n;
}

int VOREL_RT(strcmp)(const char *a, const char *b) {
  const unsigned char *x = reinterpret_cast<const unsigned char *>(a);
  const unsigned char *y = reinterpret_cast<const unsigned char *>(b);
  while (*x && *x == *y) {
    x++;
    y++;
  }
  return int(*x) - int(*y);
}

int VOREL_RT(strncmp)(const char *a, const char *b, size_t n) {
  const unsigned char *x = reinterpret_cast<const unsigned char *>(a);
  const unsigned char *y = reinterpret_cast<const unsigned char *>(b);
  for (; n; n--, x++, y++) {
    if (*x != *y)
      return int(*x) - int(*y);
    if (!*x)
      break;
  }
  return 0;
}

// The terminating NUL counts as part of the string: searching for 0 finds it.
char *VOREL_RT(strchr)(const char *s, int c) {
  const char ch = char(c);
  for (;; s++) {
    if (*s == ch)
      return const_cast<char *>(s);
    if (!*s)
      return nullptr;
  }
}

char *VOREL_RT(strrchr)(const char *s, int c) {
  const char ch = char(c);
  const char *last = nullptr;
  for (;; s++) {
    if (*s == ch)
      last = s;
    if (!*s)
      return const_cast<char *>(last);
  }
}

char *VOREL_RT(strstr)(const char *haystack, const char *needle) {
  if (!*needle)
    return const_cast<char *>(haystack);
  for (; *haystack; haystack++) {
    size_t i = 0;
    while (needle[i] && haystack[i] == needle[i])
      i++;
    if (!needle[i])
      return const_cast<char *>(haystack);
  }
  return nullptr;
}

}  // extern "C"
