// Splitting the command line into parameters, and comma-list membership.
#include "uefi/cmdline/char_class.h"
#include "uefi/cmdline/cmdline.h"

#include "lib/runtime.h"

// Splits in place by writing NULs over separators, so names and values point into the caller's
// buffer and last no longer than it.
char *split_next_param(char *text, char **name, char **value) {
  bool quoted = false, in_quotes = false;
  if (*text == '"') {
    ++text;
    quoted = in_quotes = true;
  }
  char *start = text;
  size_t len = 0, split = 0;
  bool has_split = false;
  for (; start[len]; ++len) {
    char c = start[len];
    if ((char_class_table[static_cast<UINT8>(c)] & CHAR_CLASS_SPACE) && !in_quotes)
      break;
    if (c == '"')
      in_quotes = !in_quotes;
    // A leading "=" stays part of the name, so "=x" has no value.
    if (c == '=' && !has_split && len > 0) {
      split = len;
      has_split = true;
    }
  }
  *name = start;
  if (has_split) {
    start[split] = 0;
    char *v = start + split + 1;
    if (*v == '"') {
      ++v;
      if (start[len - 1] == '"')
        start[len - 1] = 0;
    }
    *value = v;
  } else {
    *value = nullptr;
  }
  // Handles quotes around the whole parameter: "a=b c" in quotes gives name a and value b c.
  if (quoted && len > 0 && start[len - 1] == '"')
    start[len - 1] = 0;
  char *next = start + len;
  if (*next) {
    *next = 0;
    ++next;
  }
  return skip_space_class(next);
}

// The byte after the match must end the element, so "nova" is not found in "debug,novamap".
int list_has_item(const char *list, const char *item) {
  size_t n = strlen(item);
  while (*list) {
    if (strncmp(list, item, n) == 0 && (list[n] == ',' || list[n] == 0))
      return 1;
    while (*list && *list != ',')
      ++list;
    if (*list == ',')
      ++list;
  }
  return 0;
}
