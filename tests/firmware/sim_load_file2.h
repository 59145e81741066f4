// A loader's initrd: EFI_LOAD_FILE2_PROTOCOL on a handle whose device path is given (the
// initrd media path by default). Failures: Firmware::fail_call("LoadFile2.LoadFile", ...).
#pragma once

#include <vector>

#include "efi.h"

namespace sim {

class InitrdLoader {
public:
  explicit InitrdLoader(const std::vector<uint8_t> &bytes);
  InitrdLoader(const std::vector<uint8_t> &bytes, const std::vector<uint8_t> &device_path);
  ~InitrdLoader();
  InitrdLoader(const InitrdLoader &) = delete;
  InitrdLoader &operator=(const InitrdLoader &) = delete;

  EFI_HANDLE handle() const { return handle_; }
  // What the size query (no buffer) answers; by default EFI_BUFFER_TOO_SMALL with the size.
  void set_size_query_status(EFI_STATUS s) { size_query_status_ = s; }
  // The size query answers this size instead of the byte count (a loader whose file
  // shrinks before the load); 0 = the byte count.
  void set_query_size(UINTN size) { query_size_ = size; }
  // The load reports this size after copying the bytes (a loader that overstates); 0 =
  // the byte count.
  void set_load_reported_size(UINTN size) { load_reported_size_ = size; }
  // The load answers this status and transfers nothing when it is an error.
  void set_load_status(EFI_STATUS s) { load_status_ = s; }

  struct Call {
    bool had_buffer;
    UINTN size_in;
    BOOLEAN boot_policy;
    std::vector<uint8_t> file_path;  // the remaining path the caller passed
  };
  const std::vector<Call> &calls() const { return calls_; }

private:
  static EFI_STATUS EFIAPI load_file(EFI_LOAD_FILE2_PROTOCOL *, EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN,
                                     UINTN *, void *);
  void install();

  struct Proto {
    EFI_LOAD_FILE2_PROTOCOL proto;
    InitrdLoader *owner;
  } proto_{};
  std::vector<uint8_t> bytes_;
  std::vector<uint8_t> path_;
  EFI_HANDLE handle_ = nullptr;
  EFI_STATUS size_query_status_ = EFI_BUFFER_TOO_SMALL;
  EFI_STATUS load_status_ = EFI_SUCCESS;
  UINTN query_size_ = 0;
  UINTN load_reported_size_ = 0;
  std::vector<Call> calls_;
};

// The vendor-media path of the initrd (24 bytes with its end node).
std::vector<uint8_t> initrd_media_device_path();

}  // namespace sim
