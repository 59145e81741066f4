// EFI_RNG_PROTOCOL, located with LocateProtocol: hands out a fixed byte pattern. The raw
// algorithm or the default one may be refused. Failures: "Rng.GetRNG".
#pragma once

#include <vector>

#include "efi.h"

namespace sim {

class Rng {
public:
  Rng();
  ~Rng();
  Rng(const Rng &) = delete;
  Rng &operator=(const Rng &) = delete;

  // Status for requests naming EFI_RNG_ALGORITHM_RAW, and for those with no algorithm.
  void set_raw_status(EFI_STATUS s) { raw_status_ = s; }
  void set_default_status(EFI_STATUS s) { default_status_ = s; }
  // The value of byte i of every answer is first_byte + i.
  void set_first_byte(uint8_t b) { first_byte_ = b; }

  struct Call {
    bool raw;  // false: no algorithm given
    UINTN length;
    const UINT8 *value;  // where the caller wanted the bytes
  };
  const std::vector<Call> &calls() const { return calls_; }

private:
  static EFI_STATUS EFIAPI get_info(EFI_RNG_PROTOCOL *, UINTN *, EFI_RNG_ALGORITHM *);
  static EFI_STATUS EFIAPI get_rng(EFI_RNG_PROTOCOL *, const EFI_RNG_ALGORITHM *, UINTN, UINT8 *);

  struct Proto {
    EFI_RNG_PROTOCOL proto;
    Rng *owner;
  } proto_{};
  EFI_HANDLE handle_ = nullptr;
  EFI_STATUS raw_status_ = EFI_SUCCESS;
  EFI_STATUS default_status_ = EFI_SUCCESS;
  uint8_t first_byte_ = 0x40;
  std::vector<Call> calls_;
};

}  // namespace sim
