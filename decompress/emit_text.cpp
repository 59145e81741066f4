// emit_text: every byte of a text, without its NUL, to the character output hook.
#include "image_decompress.h"

extern "C" void emit_text(const char *text) {
  for (; *text != '\0'; ++text)
    emit_char(*text);
}
