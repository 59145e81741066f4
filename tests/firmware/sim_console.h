// Console: ConOut captures every OutputString call as UTF-16; ConIn delivers queued keys,
// each from a given time of the virtual clock on.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "efi.h"

namespace sim {

class Events;

class Console {
public:
  Console();

  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *con_out() { return &out_; }
  EFI_SIMPLE_TEXT_INPUT_PROTOCOL *con_in() { return &in_; }

  // Everything written so far, and each OutputString call's text separately.
  const std::u16string &output() const { return output_; }
  const std::vector<std::u16string> &chunks() const { return chunks_; }
  std::string output_utf8() const;
  void clear() {
    output_.clear();
    chunks_.clear();
  }
  // OutputString's result (the text is still captured).
  void set_output_status(EFI_STATUS s) { output_status_ = s; }

  // A key that becomes readable at virtual time `at` (default: now).
  void queue_key(UINT16 scan, CHAR16 unicode, UINT64 at = 0);
  size_t pending_keys() const { return keys_.size(); }

  void attach(Events &events);  // creates WaitForKey

  // For the protocol functions.
  EFI_STATUS output_string(const CHAR16 *s);
  EFI_STATUS read_key(EFI_INPUT_KEY *key);

private:
  struct Key {
    EFI_INPUT_KEY key;
    UINT64 at;
  };
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL out_{};
  SIMPLE_TEXT_OUTPUT_MODE mode_{};
  EFI_SIMPLE_TEXT_INPUT_PROTOCOL in_{};
  std::u16string output_;
  std::vector<std::u16string> chunks_;
  std::deque<Key> keys_;
  EFI_STATUS output_status_ = EFI_SUCCESS;
  Events *events_ = nullptr;
};

}  // namespace sim
