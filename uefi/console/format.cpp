// Formatted output engine. Decimal digits come from base-10000 groups computed with
// multiplications and shifts; octal and hexadecimal digits from shifts; nothing divides.
#include "uefi/console/format.h"

#include "lib/runtime.h"

namespace {

// Formats printf-style text into a caller's buffer and goes on counting after the buffer is full.
// The main loop parses one conversion at a time, fetches its argument and hands it to a format_
// helper; the helpers write through put_byte and put_utf8, which do the bounds checks and advance
// a shared position. Wide text is measured before it is written, because its padding and precision
// count UTF-8 bytes. The closing NUL is placed once the loop has ended.
constexpr uint32_t FLAG_LEFT = 1;
constexpr uint32_t FLAG_PLUS = 2;
constexpr uint32_t FLAG_SPACE = 4;
constexpr uint32_t FLAG_ALT = 8;
constexpr uint32_t FLAG_ZERO = 16;

// Differs from precision 0, which prints no digit at all for the value 0.
constexpr int32_t PRECISION_NONE = -1;
constexpr uint32_t TEXT_LIMIT = 0x7fffffff;

enum Length { LEN_NONE, LEN_H, LEN_HH, LEN_L, LEN_LL };

// Or-ing 0x20 turns the letters to lower case and leaves the digits as they are, since 0x30 to
// 0x39 already have that bit.
const char digit_table[16] = {'0', '1', '2', '3', '4', '5', '6', '7',
                              '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
const char null_text[] = "(null)";

// pos is the length the full text would have, so it may pass size; a byte is stored only while pos
// is below size.
struct output {
  char *buffer;
  uint32_t size;
  uint32_t pos;
};

void put_byte(output *o, char c) {
  if (o->pos < o->size)
    o->buffer[o->pos] = c;
  o->pos++;
}

void put_repeat(output *o, char c, int32_t n) {
  for (; n > 0; --n)
    put_byte(o, c);
}

// A UTF-8 character of n bytes: stored whole only when a NUL still fits after it.
void put_utf8(output *o, const uint8_t *bytes, uint32_t n) {
  if (n == 1) {
    put_byte(o, static_cast<char>(bytes[0]));
    return;
  }
  if (o->pos + n < o->size) {
    for (uint32_t i = 0; i < n; ++i)
      o->buffer[o->pos + i] = static_cast<char>(bytes[i]);
  } else if (o->pos < o->size) {
    // Ends the text before the character that does not fit. pos then moves to size or beyond, so
    // no later byte can land after this NUL and leave a gap in the text.
    o->buffer[o->pos] = 0;
  }
  o->pos += n;
}

bool is_high_surrogate(uint32_t u) { return u >= 0xd800 && u <= 0xdbff; }
bool is_low_surrogate(uint32_t u) { return u >= 0xdc00 && u <= 0xdfff; }

// Bytes of the UTF-16 text that fit in `limit` bytes of whole characters; *units receives
// the units they take.
uint32_t measure_utf16(const char16_t *s, uint32_t limit, uint32_t *units) {
  uint32_t len = 0, i = 0;
  while (len < limit) {
    uint32_t u = s[i];
    if (u == 0)
      break;
    uint32_t n, take = 1;
    if (u <= 0x7f) {
      n = 1;
    } else if (u <= 0x7ff) {
      n = 2;
    } else if (is_high_surrogate(u)) {
      // With three bytes left a pair cannot fit, so the text ends without a look at the next unit;
      // a lone high surrogate is left out here as well.
      if (len + 3 == limit)
        break;
      if (is_low_surrogate(s[i + 1])) {
        n = 4;
        take = 2;
      } else {
        n = 3;
      }
    } else {
      // Lone low surrogates come here too. They count three bytes because write_utf16 replaces
      // them with U+FFFD, which takes three; both functions must agree or the padding is wrong.
      n = 3;
    }
    if (len + n > limit)
      break;
    len += n;
    i += take;
  }
  *units = i;
  return len;
}

void write_utf16(output *o, const char16_t *s, uint32_t units) {
  for (uint32_t i = 0; i < units; ++i) {
    uint32_t c = s[i];
    if (is_high_surrogate(c) && i + 1 < units && is_low_surrogate(s[i + 1])) {
      // D83D DE00 gives 0x10000 + 0xf400 + 0x200 = U+1F600.
      c = 0x10000 + ((c - 0xd800) << 10) + (s[i + 1] - 0xdc00);
      ++i;
    } else if (c >= 0xd800 && c <= 0xdfff) {
      c = 0xfffd;
    }
    uint8_t b[4];
    uint32_t n;
    if (c < 0x80) {
      b[0] = static_cast<uint8_t>(c);
      n = 1;
    } else if (c < 0x800) {
      b[0] = static_cast<uint8_t>(0xc0 | (c >> 6));
      b[1] = static_cast<uint8_t>(0x80 | (c & 0x3f));
      n = 2;
    } else if (c < 0x10000) {
      b[0] = static_cast<uint8_t>(0xe0 | (c >> 12));
      b[1] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3f));
      b[2] = static_cast<uint8_t>(0x80 | (c & 0x3f));
      n = 3;
    } else {
      b[0] = static_cast<uint8_t>(0xf0 | (c >> 18));
      b[1] = static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3f));
      b[2] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3f));
      b[3] = static_cast<uint8_t>(0x80 | (c & 0x3f));
      n = 4;
    }
    put_utf8(o, b, n);
  }
}

// Called on both sides of the text, and acts on one of them: before it by default, after it with
// FLAG_LEFT. It pads with spaces even when FLAG_ZERO is set.
void pad_field(output *o, uint32_t flags, int32_t width, uint32_t len, bool before) {
  if (((flags & FLAG_LEFT) != 0) == before)
    return;
  if (width > 0 && static_cast<uint32_t>(width) > len)
    put_repeat(o, ' ', static_cast<int32_t>(static_cast<uint32_t>(width) - len));
}

// Decimal digits of v (not zero) ending at end; returns where they begin.
char *decimal_digits(char *end, uint64_t v) {
  uint32_t w0 = static_cast<uint32_t>(v) & 0xffff, w1 = static_cast<uint32_t>(v >> 16) & 0xffff;
  uint32_t w2 = static_cast<uint32_t>(v >> 32) & 0xffff, w3 = static_cast<uint32_t>(v >> 48);
  // The factors are the base-10000 groups of 2^16 = 6|5536, 2^32 = 42|9496|7296 and 2^48 =
  // 281|4749|7671|0656. Each line sums one group over the four 16-bit words and carries what
  // exceeds four digits into the next.
  uint32_t c = emit_low_four_digits(end, w0 + 5536 * w1 + 7296 * w2 + 656 * w3);
  c = emit_low_four_digits(end - 4, 6 * w1 + 9496 * w2 + 7671 * w3 + c);
  c = emit_low_four_digits(end - 8, 42 * w2 + 4749 * w3 + c);
  c = emit_low_four_digits(end - 12, 281 * w3 + c);
  emit_four_digits(end - 16, c);
  // Five groups fill exactly 20 characters. The loop has no bound of its own, so a zero value
  // would run past them.
  char *p = end - 20;
  while (*p == '0')
    ++p;
  return p;
}

void format_integer(output *o, char conv, uint32_t flags, int32_t width, int32_t precision,
                    uint64_t value, bool negative) {
  // 64 bits take up to 22 octal digits, the longest case; decimal needs 20.
  char area[22];
  char *end = area + sizeof area;
  char *digits = end;
  char sign = 0;
  if (conv == 'd' || conv == 'i') {
    if (negative)
      sign = '-';
    else if (flags & FLAG_PLUS)
      sign = '+';
    else if (flags & FLAG_SPACE)
      sign = ' ';
  }
  // Zero produces no digits here; the minimum count n = 1 below supplies its single '0', and with
  // precision 0 nothing is printed.
  if (value != 0) {
    if (conv == 'o') {
      for (uint64_t v = value; v; v >>= 3)
        *--digits = static_cast<char>('0' + (v & 7));
    } else if (conv == 'x' || conv == 'X' || conv == 'p') {
      char lower = conv == 'X' ? 0 : 0x20;
      for (uint64_t v = value; v; v >>= 4)
        *--digits = static_cast<char>(digit_table[v & 15] | lower);
    } else {
      digits = decimal_digits(end, value);
    }
  }
  int32_t d = static_cast<int32_t>(end - digits);
  int32_t n = precision >= 0 ? precision : (conv == 'p' ? 8 : 1);
  if (n < d)
    n = d;
  // "%#o" of 8 goes from 10 to 010. A number that already gets a leading zero from n > d is left
  // alone, so 0 prints as one 0.
  if ((flags & FLAG_ALT) && conv == 'o' && n == d)
    ++n;
  bool prefix = (flags & FLAG_ALT) && (conv == 'x' || conv == 'X' || conv == 'p') && n > 0;
  int32_t s = sign ? 1 : 0, x = prefix ? 2 : 0;
  // Zero padding is done by raising the digit count, which puts the zeros after the sign: "%05d"
  // of -42 has n = 5 - 1 = 4 and prints -0042.
  if ((flags & FLAG_ZERO) && width - s - x > n)
    n = width - s - x;
  // May be negative when the number is wider than the field; put_repeat then writes nothing.
  int32_t f = width - s - x - n;
  if (!(flags & FLAG_LEFT))
    put_repeat(o, ' ', f);
  if (sign)
    put_byte(o, sign);
  if (prefix) {
    put_byte(o, '0');
    put_byte(o, conv == 'X' ? 'X' : 'x');
  }
  put_repeat(o, '0', n - d);
  for (char *p = digits; p < end; ++p)
    put_byte(o, *p);
  if (flags & FLAG_LEFT)
    put_repeat(o, ' ', f);
}

void format_bytes(output *o, uint32_t flags, int32_t width, const char *text, uint32_t limit) {
  // The limit comes from the precision, so "%.4s" can print four bytes that no NUL follows.
  uint32_t len = static_cast<uint32_t>(strnlen(text, limit));
  pad_field(o, flags, width, len, true);
  for (uint32_t i = 0; i < len; ++i)
    put_byte(o, text[i]);
  pad_field(o, flags, width, len, false);
}

void format_utf16(output *o, uint32_t flags, int32_t width, const char16_t *text, uint32_t limit) {
  uint32_t units;
  uint32_t len = measure_utf16(text, limit, &units);
  pad_field(o, flags, width, len, true);
  write_utf16(o, text, units);
  pad_field(o, flags, width, len, false);
}

}  // namespace

// Needs n below 10000. 0xccd / 2^15 is just over 1/10, so for 1234 q is 123 and the digit 4;
// leading zeros are written too.
void emit_four_digits(char *end, uint32_t n) {
  for (int i = 1; i <= 3; ++i) {
    uint32_t q = (n * 0xccd) >> 15;
    end[-i] = static_cast<char>('0' + (n - 10 * q));
    n = q;
  }
  end[-4] = static_cast<char>('0' + n);
}

uint32_t emit_low_four_digits(char *end, uint32_t n) {
  // The constant is 2^43 / 10000 rounded up, which gives the exact quotient only up to about 1.128
  // billion. The sums in decimal_digits reach at most 1,125,520,955, so larger factors there would
  // break the digits.
  uint32_t q = static_cast<uint32_t>((static_cast<uint64_t>(n) * 0x346dc5d7u) >> 32) >> 11;
  emit_four_digits(end, n - 10000 * q);
  return q;
}

// Without digits the result is 0, so "%.d" means precision 0. args is a pointer so that an
// argument taken for "*" is also consumed for the caller.
int read_field_int(const char **format, format_args *args) {
  const char *p = *format;
  if (*p == '*') {
    *format = p + 1;
    return va_arg(args->ap, int);
  }
  uint32_t v = 0;
  while (*p >= '0' && *p <= '9')
    v = v * 10 + static_cast<uint32_t>(*p++ - '0');
  *format = p;
  return static_cast<int>(v);
}

// Returns the untruncated length, so a result of size or more means the text was cut. With size 0
// it only counts, and the buffer is not touched.
int STUB_FMT(vsnprintf)(char *buffer, uint32_t size, const char *format, va_list ap) {
  output o{buffer, size, 0};
  format_args args;
  va_copy(args.ap, ap);
  const char *f = format;
  for (;;) {
    char c = *f++;
    if (c == 0)
      break;
    if (c != '%') {
      put_byte(&o, c);
      continue;
    }
    if (*f == '%') {
      put_byte(&o, '%');
      ++f;
      continue;
    }
    uint32_t flags = 0;
    // Flags may come in any order and repeat. In "%010d" the first 0 is taken here, which leaves
    // 10 as the width.
    for (;; ++f) {
      if (*f == '-')
        flags |= FLAG_LEFT;
      else if (*f == '+')
        flags |= FLAG_PLUS;
      else if (*f == ' ')
        flags |= FLAG_SPACE;
      else if (*f == '#')
        flags |= FLAG_ALT;
      else if (*f == '0')
        flags |= FLAG_ZERO;
      else
        break;
    }
    int32_t width = read_field_int(&f, &args);
    if (width < 0) {
      flags |= FLAG_LEFT;
      // Negated as unsigned, since the most negative int has no positive counterpart.
      width = static_cast<int32_t>(0u - static_cast<uint32_t>(width));
    }
    int32_t precision = PRECISION_NONE;
    if (*f == '.') {
      ++f;
      precision = read_field_int(&f, &args);
      if (precision < 0)
        precision = PRECISION_NONE;
    }
    if ((flags & FLAG_LEFT) || precision >= 0)
      flags &= ~FLAG_ZERO;
    Length length = LEN_NONE;
    if (*f == 'h') {
      length = f[1] == 'h' ? LEN_HH : LEN_H;
      f += length == LEN_HH ? 2 : 1;
    } else if (*f == 'l') {
      length = f[1] == 'l' ? LEN_LL : LEN_L;
      f += length == LEN_LL ? 2 : 1;
    }
    char conv = *f;
    bool done = false;
    switch (conv) {
      case 'd':
      case 'i': {
        int64_t v;
        // Only "ll" fetches 64 bits; "l" is read as a plain int. The short forms cut the value
        // first, so "%hhd" of 300 prints 44.
        if (length == LEN_LL)
          v = va_arg(args.ap, long long);
        else if (length == LEN_H)
          v = static_cast<int16_t>(va_arg(args.ap, int));
        else if (length == LEN_HH)
          v = static_cast<int8_t>(va_arg(args.ap, int));
        else
          v = static_cast<int32_t>(va_arg(args.ap, int));
        bool negative = v < 0;
        // Unsigned subtraction also covers the lowest 64-bit value, whose magnitude 2^63 does not
        // fit in int64_t.
        uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        format_integer(&o, conv, flags, width, precision, magnitude, negative);
        break;
      }
      case 'u':
      case 'o':
      case 'x':
      case 'X': {
        uint64_t v;
        if (length == LEN_LL)
          v = va_arg(args.ap, unsigned long long);
        else if (length == LEN_H)
          v = static_cast<uint16_t>(va_arg(args.ap, unsigned int));
        else if (length == LEN_HH)
          v = static_cast<uint8_t>(va_arg(args.ap, unsigned int));
        else
          v = static_cast<uint32_t>(va_arg(args.ap, unsigned int));
        format_integer(&o, conv, flags, width, precision, v, false);
        break;
      }
      case 'p': {
        uint32_t v = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(va_arg(args.ap, void *)));
        format_integer(&o, conv, flags, width, precision, v, false);
        break;
      }
      case 'c': {
        int v = va_arg(args.ap, int);
        if (length == LEN_L) {
          // One unit cannot hold a pair, so a surrogate prints as U+FFFD; a zero unit prints as
          // empty text, while "%c" of 0 stores a NUL byte.
          char16_t unit[2] = {static_cast<char16_t>(v), 0};
          format_utf16(&o, flags, width, unit, TEXT_LIMIT);
        } else {
          pad_field(&o, flags, width, 1, true);
          put_byte(&o, static_cast<char>(v));
          pad_field(&o, flags, width, 1, false);
        }
        break;
      }
      case 's': {
        const void *p = va_arg(args.ap, const void *);
        uint32_t limit = precision >= 0 ? static_cast<uint32_t>(precision) : TEXT_LIMIT;
        // "(null)" has six characters and appears whole or not at all: "%.5s" of a null pointer
        // prints nothing but padding.
        if (!p)
          format_bytes(&o, flags, width, precision < 0 || precision > 5 ? null_text : "", limit);
        else if (length == LEN_L)
          format_utf16(&o, flags, width, static_cast<const char16_t *>(p), limit);
        else
          format_bytes(&o, flags, width, static_cast<const char *>(p), limit);
        break;
      }
      default:
        done = true;  // not a conversion of the engine: the output ends here
        break;
    }
    if (done)
      break;
    ++f;
  }
  va_end(args.ap);
  if (size != 0)
    buffer[o.pos < size - 1 ? o.pos : size - 1] = 0;
  return static_cast<int>(o.pos);
}

int STUB_FMT(snprintf)(char *buffer, uint32_t size, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  int n = STUB_FMT(vsnprintf)(buffer, size, format, ap);
  va_end(ap);
  return n;
}
