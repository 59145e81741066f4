// Console output through the firmware's ConOut, the levelled log and the timed key wait.
#pragma once

#include <efi.h>

// Message levels: a text may begin with the byte 0x01 and the level digit.
#define MESSAGE_LEVEL_ERROR 3
#define MESSAGE_LEVEL_WARNING 4
#define MESSAGE_LEVEL_INFO 6
#define MESSAGE_LEVEL_DEBUG 7

// The level markers to put in front of a message text: LOG_ERROR "ERROR: ...".
#define LOG_MARKER_TEXT(level) "\001" #level
#define LOG_MARKER(level) LOG_MARKER_TEXT(level)
#define LOG_ERROR LOG_MARKER(MESSAGE_LEVEL_ERROR)
#define LOG_WARNING LOG_MARKER(MESSAGE_LEVEL_WARNING)
#define LOG_INFO LOG_MARKER(MESSAGE_LEVEL_INFO)
#define LOG_DEBUG LOG_MARKER(MESSAGE_LEVEL_DEBUG)

// A levelled message is written only when its level is below the threshold.
#define MESSAGE_THRESHOLD_DEFAULT 7
#define MESSAGE_THRESHOLD_QUIET 4
#define MESSAGE_THRESHOLD_VERBOSE 10

#define MESSAGE_BUFFER_SIZE 256

extern INT32 message_threshold;

// ConOut->OutputString(text); without a ConOut nothing is written (EFI_UNSUPPORTED).
EFI_STATUS console_write_utf16(const CHAR16 *text);
// Writes UTF-8 text as UTF-16 in chunks, every "\n" as CR LF; bytes that are not
// well-formed UTF-8 go out as the Latin-1 characters of their values.
void console_write_utf8(const char *text);
// Filters, prefixes ("EFI stub: "), formats into 256 bytes and writes one message.
// Returns 0 when filtered, -1 when the text was cut, else the formatted length.
int log_printf(const char *format, ...);
// Waits for a key or for the time to run out: EFI_SUCCESS with the key, EFI_TIMEOUT,
// EFI_UNSUPPORTED without ConIn, or a failing firmware call's status.
EFI_STATUS wait_key_with_timeout(UINT32 microseconds, EFI_INPUT_KEY *key);
