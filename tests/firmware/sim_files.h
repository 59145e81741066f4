// A volume of files behind EFI_SIMPLE_FILE_SYSTEM_PROTOCOL on a handle (normally the loaded
// image's DeviceHandle), with the file protocol's Open, GetInfo, Read and Close. Failures
// are injected through Firmware::fail_call with the names "SimpleFileSystem.OpenVolume",
// "File.Open", "File.GetInfo", "File.Read" and "File.Close".
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "efi.h"

namespace sim {

class Volume {
public:
  // Installs the protocol on `device` (the image's DeviceHandle when null).
  explicit Volume(EFI_HANDLE device = nullptr);
  ~Volume();
  Volume(const Volume &) = delete;
  Volume &operator=(const Volume &) = delete;

  // A file under its full name as Open receives it ("dir\\f.dtb").
  void add_file(const std::u16string &name, const std::vector<uint8_t> &bytes);
  // GetInfo reports this FileSize instead of the byte count (a file that ends early).
  void set_reported_size(const std::u16string &name, UINT64 size);
  // Read hands out at most this many bytes per call (0 = all that is asked).
  void set_read_chunk(size_t bytes) { read_chunk_ = bytes; }
  // The next Read reports this many bytes more than it wrote (a firmware that overstates).
  void set_read_overstatement(size_t bytes) { read_overstatement_ = bytes; }

  // Each Read of a file: where it was asked to write and how many bytes.
  struct ReadRequest {
    const uint8_t *buffer;
    UINTN size;
  };
  const std::vector<ReadRequest> &reads() const { return reads_; }

  // Names passed to Open, in order, and files/roots not yet closed.
  const std::vector<std::u16string> &opened() const { return opened_; }
  int open_count() const { return open_count_; }
  unsigned volume_opens() const { return volume_opens_; }

  struct OpenFile;

private:
  static EFI_STATUS EFIAPI open_volume(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL *, EFI_FILE_PROTOCOL **);
  static EFI_STATUS EFIAPI open(EFI_FILE_PROTOCOL *, EFI_FILE_PROTOCOL **, CHAR16 *, UINT64,
                                UINT64);
  static EFI_STATUS EFIAPI close(EFI_FILE_PROTOCOL *);
  static EFI_STATUS EFIAPI read(EFI_FILE_PROTOCOL *, UINTN *, void *);
  static EFI_STATUS EFIAPI get_info(EFI_FILE_PROTOCOL *, const EFI_GUID *, UINTN *, void *);
  OpenFile *new_file(const std::u16string *name);

  struct Fs {
    EFI_SIMPLE_FILE_SYSTEM_PROTOCOL proto;
    Volume *owner;
  } fs_{};
  EFI_HANDLE device_ = nullptr;
  struct Entry {
    std::vector<uint8_t> bytes;
    UINT64 reported;
  };
  std::map<std::u16string, Entry> files_;
  std::vector<std::unique_ptr<OpenFile>> handles_;
  std::vector<std::u16string> opened_;
  int open_count_ = 0;
  unsigned volume_opens_ = 0;
  size_t read_chunk_ = 0;
  size_t read_overstatement_ = 0;
  std::vector<ReadRequest> reads_;
};

}  // namespace sim
