// ConOut captured as UTF-16, ConIn with queued keys.
#include "tests/firmware/sim_firmware.h"

namespace sim {

namespace {

EFI_STATUS EFIAPI out_reset(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *, BOOLEAN) {
  SIM_ENTER("ConOut.Reset");
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI out_string(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *, CHAR16 *s) {
  SIM_ENTER("ConOut.OutputString");
  // The protocol pointer is ignored: output goes to the console of the current firmware instance.
  return Firmware::current().console().output_string(s);
}

EFI_STATUS EFIAPI out_test_string(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *, CHAR16 *) {
  SIM_ENTER("ConOut.TestString");
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI out_query_mode(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *, UINTN mode, UINTN *cols,
                                 UINTN *rows) {
  SIM_ENTER("ConOut.QueryMode");
  if (mode != 0)
    return EFI_UNSUPPORTED;
  if (cols)
    *cols = 80;
  if (rows)
    *rows = 25;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI out_set_mode(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *, UINTN mode) {
  SIM_ENTER("ConOut.SetMode");
  return mode == 0 ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI out_set_attribute(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *, UINTN) {
  SIM_ENTER("ConOut.SetAttribute");
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI out_clear_screen(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *) {
  SIM_ENTER("ConOut.ClearScreen");
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI out_set_cursor(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *, UINTN, UINTN) {
  SIM_ENTER("ConOut.SetCursorPosition");
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI out_enable_cursor(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *, BOOLEAN) {
  SIM_ENTER("ConOut.EnableCursor");
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI in_reset(EFI_SIMPLE_TEXT_INPUT_PROTOCOL *, BOOLEAN) {
  SIM_ENTER("ConIn.Reset");
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI in_read_key(EFI_SIMPLE_TEXT_INPUT_PROTOCOL *, EFI_INPUT_KEY *key) {
  SIM_ENTER("ConIn.ReadKeyStroke");
  return Firmware::current().console().read_key(key);
}

}  // namespace

Console::Console() {
  out_.Reset = out_reset;
  out_.OutputString = out_string;
  out_.TestString = out_test_string;
  out_.QueryMode = out_query_mode;
  out_.SetMode = out_set_mode;
  out_.SetAttribute = out_set_attribute;
  out_.ClearScreen = out_clear_screen;
  out_.SetCursorPosition = out_set_cursor;
  out_.EnableCursor = out_enable_cursor;
  // A count, not an index: 1 means that only mode 0 exists, in line with out_query_mode and
  // out_set_mode.
  mode_.MaxMode = 1;
  out_.Mode = &mode_;
  in_.Reset = in_reset;
  in_.ReadKeyStroke = in_read_key;
}

// Must come before a queued key is read, because read_key takes the time from events_. Both
// callbacks capture this, so the console has to stay at its address while events can call them.
void Console::attach(Events &events) {
  events_ = &events;
  // Only the front key counts: a key due at 20 that was queued behind one due at 50 waits until
  // 50.
  in_.WaitForKey = events.create_firmware_event(
      [this] { return !keys_.empty() && keys_.front().at <= events_->now(); });
  // Reports when the front key falls due; with an empty queue it returns false and leaves *when
  // untouched.
  events.set_next_arrival([this](UINT64 *when) {
    if (keys_.empty())
      return false;
    *when = keys_.front().at;
    return true;
  });
}

EFI_STATUS Console::output_string(const CHAR16 *s) {
  if (!s)
    return EFI_INVALID_PARAMETER;
  std::u16string chunk;
  while (*s)
    chunk.push_back(*s++);
  output_ += chunk;
  chunks_.push_back(chunk);
  // Returned after the text is stored, so output is captured even when a test has set an error
  // status.
  return output_status_;
}

void Console::queue_key(UINT16 scan, CHAR16 unicode, UINT64 at) {
  EFI_INPUT_KEY k;
  k.ScanCode = scan;
  k.UnicodeChar = unicode;
  // A time already past is raised to now: at 40 with now 100 is stored as 100. Before attach there
  // is no clock, so now is 0 and the time is kept as given.
  UINT64 now = events_ ? events_->now() : 0;
  keys_.push_back({k, at > now ? at : now});
}

EFI_STATUS Console::read_key(EFI_INPUT_KEY *key) {
  if (!key)
    return EFI_INVALID_PARAMETER;
  // The empty test comes first, so front() is not called on an empty queue. A key that is not yet
  // due stays queued.
  if (keys_.empty() || keys_.front().at > events_->now())
    return EFI_NOT_READY;
  *key = keys_.front().key;
  keys_.pop_front();
  return EFI_SUCCESS;
}

std::string Console::output_utf8() const { return utf16_to_utf8(output_); }

std::string utf16_to_utf8(const std::u16string &s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t c = s[i];
    if (c >= 0xd800 && c < 0xdc00 && i + 1 < s.size() && s[i + 1] >= 0xdc00 && s[i + 1] < 0xe000) {
      // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
      // extra ++i skips the low half.
      c = 0x10000 + ((c - 0xd800) << 10) + (s[i + 1] - 0xdc00);
      ++i;
    } else if (c >= 0xd800 && c < 0xe000) {
      // A surrogate without its partner becomes U+FFFD; only that one unit is consumed, so the
      // character after it is kept.
      c = 0xfffd;
    }
    if (c < 0x80) {
      out += (char)c;
    } else if (c < 0x800) {
      out += (char)(0xc0 | (c >> 6));
      out += (char)(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
      // Three bytes carry 4, 6 and 6 bits: U+20AC becomes E2 82 AC.
      out += (char)(0xe0 | (c >> 12));
      out += (char)(0x80 | ((c >> 6) & 0x3f));
      out += (char)(0x80 | (c & 0x3f));
    } else {
      out += (char)(0xf0 | (c >> 18));
      out += (char)(0x80 | ((c >> 12) & 0x3f));
      out += (char)(0x80 | ((c >> 6) & 0x3f));
      out += (char)(0x80 | (c & 0x3f));
    }
  }
  return out;
}

}  // namespace sim
