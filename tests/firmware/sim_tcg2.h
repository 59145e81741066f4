// EFI_TCG2_PROTOCOL's GetEventLog, located with LocateProtocol. Each format has its own
// answer: a status and the log's first and last entry addresses. Logs normally live in an
// arena range the test shaped as firmware memory (see Memory::shape), so that they appear
// in the memory map. Failures: "Tcg2.GetEventLog".
#pragma once

#include <vector>

#include "efi.h"

namespace sim {

class Tcg2 {
public:
  Tcg2();
  ~Tcg2();
  Tcg2(const Tcg2 &) = delete;
  Tcg2 &operator=(const Tcg2 &) = delete;

  // By default both formats answer EFI_INVALID_PARAMETER.
  void set_log(EFI_TCG2_EVENT_LOG_FORMAT format, EFI_STATUS status, EFI_PHYSICAL_ADDRESS first,
               EFI_PHYSICAL_ADDRESS last);
  const std::vector<EFI_TCG2_EVENT_LOG_FORMAT> &requests() const { return requests_; }

private:
  static EFI_STATUS EFIAPI get_event_log(EFI_TCG2_PROTOCOL *, EFI_TCG2_EVENT_LOG_FORMAT,
                                         EFI_PHYSICAL_ADDRESS *, EFI_PHYSICAL_ADDRESS *, BOOLEAN *);
  struct Answer {
    EFI_STATUS status = EFI_INVALID_PARAMETER;
    EFI_PHYSICAL_ADDRESS first = 0, last = 0;
  };
  struct Proto {
    EFI_TCG2_PROTOCOL proto;
    Tcg2 *owner;
  } proto_{};
  EFI_HANDLE handle_ = nullptr;
  Answer answers_[3];
  std::vector<EFI_TCG2_EVENT_LOG_FORMAT> requests_;
};

}  // namespace sim
