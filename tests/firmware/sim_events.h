// Events and timers on a virtual clock (100 ns ticks, starting at 0). Time passes only in
// WaitForEvent (to the next timer or key arrival) and in Stall.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "efi.h"

namespace sim {

class Events {
public:
  struct Event {
    UINT32 type = 0;
    EFI_TPL tpl = 0;
    EFI_EVENT_NOTIFY notify = nullptr;
    void *context = nullptr;
    bool signaled = false;
    bool armed = false;
    UINT64 deadline = 0;
    UINT64 period = 0;
    // Firmware-owned events (ConIn's WaitForKey) are signaled while this returns true.
    std::function<bool()> poll;
    bool firmware_owned = false;
  };

  UINT64 now() const { return now_; }
  void advance(UINT64 ticks);  // fires timers that fall due

  // Events the program created and has not closed.
  size_t open_count() const;
  // The last timer set: its type and trigger time as passed to SetTimer.
  UINT32 last_timer_type() const { return last_timer_type_; }
  UINT64 last_trigger_time() const { return last_trigger_; }

  // A firmware-owned event that counts as signaled while `poll` returns true.
  EFI_EVENT create_firmware_event(std::function<bool()> poll);
  // Times at which something outside the timers becomes ready (key arrivals).
  void set_next_arrival(std::function<bool(UINT64 *when)> next) { next_arrival_ = next; }

  Event *find(EFI_EVENT e) const;

  EFI_STATUS create(UINT32 type, EFI_TPL tpl, EFI_EVENT_NOTIFY notify, void *context,
                    EFI_EVENT *event);
  EFI_STATUS set_timer(EFI_EVENT event, EFI_TIMER_DELAY type, UINT64 trigger);
  EFI_STATUS wait(UINTN count, EFI_EVENT *events, UINTN *index);
  EFI_STATUS signal(EFI_EVENT event);
  EFI_STATUS close(EFI_EVENT event);
  EFI_STATUS check(EFI_EVENT event);

private:
  bool is_signaled(Event &e);
  void fire(Event &e);

  UINT64 now_ = 0;
  std::vector<std::unique_ptr<Event>> events_;
  std::function<bool(UINT64 *)> next_arrival_;
  UINT32 last_timer_type_ = 0;
  UINT64 last_trigger_ = 0;
};

void install_event_services(EFI_BOOT_SERVICES &bs);

}  // namespace sim
