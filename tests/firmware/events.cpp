// Events, timers and the virtual clock.
#include <algorithm>

#include "tests/firmware/sim_firmware.h"

namespace sim {

// An event handle is the address of an Event held by unique_ptr in events_, so it stays the same
// when the list grows. The handle is only compared here, which lets a null or unknown one come
// back as nullptr instead of being dereferenced.
Events::Event *Events::find(EFI_EVENT e) const {
  for (const auto &p : events_)
    if (p.get() == e)
      return p.get();
  return nullptr;
}

// Firmware-owned events are left out because close refuses to remove them, so counting them would
// keep the total above zero after a caller has closed all its own.
size_t Events::open_count() const {
  size_t n = 0;
  for (const auto &p : events_)
    n += !p->firmware_owned;
  return n;
}

EFI_EVENT Events::create_firmware_event(std::function<bool()> poll) {
  auto e = std::make_unique<Event>();
  // wait and check reject EVT_NOTIFY_SIGNAL events, so this type keeps the event waitable. There
  // is no notify function; the state comes from poll through is_signaled.
  e->type = EVT_NOTIFY_WAIT;
  e->poll = poll;
  e->firmware_owned = true;
  events_.push_back(std::move(e));
  return events_.back().get();
}

void Events::fire(Event &e) {
  // The flag is set before the notify function runs, so that function already sees its event as
  // signaled. It runs synchronously, inside whichever signal, stall or wait call led here.
  e.signaled = true;
  if ((e.type & EVT_NOTIFY_SIGNAL) && e.notify)
    e.notify(&e, e.context);
}

// Moves the clock by ticks of 100 ns and fires each timer that falls due on the way. With now_ at
// 0 and a periodic timer of period 10 due at 10, advance(25) fires it at 10 and 20, leaves its
// deadline at 30 and ends with now_ at 25.
void Events::advance(UINT64 ticks) {
  UINT64 target = now_ + ticks;
  for (;;) {
    // Fire due timers in deadline order up to target.
    Event *next = nullptr;
    // The list is searched afresh on each round because a notify function may arm, cancel or
    // create timers. The strict comparison lets the event created first win when deadlines are
    // equal.
    for (auto &p : events_)
      if (p->armed && p->deadline <= target && (!next || p->deadline < next->deadline))
        next = p.get();
    if (!next)
      break;
    // While timers fire, the clock shows the deadline being served, not the final target. The max
    // keeps it from stepping back to a deadline already passed.
    now_ = std::max(now_, next->deadline);
    // The timer is rearmed or disarmed before it fires, so a notify function that calls SetTimer
    // on its own event has the last word. It also guarantees progress, since the same deadline is
    // not picked twice.
    if (next->period) {
      next->deadline += next->period;
    } else {
      next->armed = false;
    }
    fire(*next);
  }
  now_ = target;
}

// A poll function, when present, replaces the stored flag. Clearing signaled therefore has no
// effect on such an event; its source must stop reporting it.
bool Events::is_signaled(Event &e) {
  if (e.poll)
    return e.poll();
  return e.signaled;
}

EFI_STATUS Events::create(UINT32 type, EFI_TPL tpl, EFI_EVENT_NOTIFY notify, void *context,
                          EFI_EVENT *event) {
  if (!event)
    return EFI_INVALID_PARAMETER;
  if ((type & (EVT_NOTIFY_WAIT | EVT_NOTIFY_SIGNAL)) == (EVT_NOTIFY_WAIT | EVT_NOTIFY_SIGNAL))
    return EFI_INVALID_PARAMETER;
  // Only events with a notify kind need a function and one of these three levels. A plain event or
  // bare timer passes with a null notify and any tpl.
  if ((type & (EVT_NOTIFY_WAIT | EVT_NOTIFY_SIGNAL)) &&
      (!notify || (tpl != TPL_CALLBACK && tpl != TPL_NOTIFY && tpl != TPL_HIGH_LEVEL)))
    return EFI_INVALID_PARAMETER;
  auto e = std::make_unique<Event>();
  e->type = type;
  e->tpl = tpl;
  e->notify = notify;
  e->context = context;
  events_.push_back(std::move(e));
  *event = events_.back().get();
  return EFI_SUCCESS;
}

EFI_STATUS Events::set_timer(EFI_EVENT event, EFI_TIMER_DELAY type, UINT64 trigger) {
  Event *e = find(event);
  if (!e || !(e->type & EVT_TIMER) || type > TimerRelative)
    return EFI_INVALID_PARAMETER;
  // Only accepted calls are recorded, so a rejected SetTimer leaves the last values as they were.
  last_timer_type_ = type;
  last_trigger_ = trigger;
  e->armed = type != TimerCancel;
  // The trigger counts from now_ for both periodic and relative timers. A trigger of 0 is due at
  // once but fires only when advance next runs, even with 0 ticks.
  e->deadline = now_ + trigger;
  // A period of 0 marks a one-shot timer in advance, so a periodic trigger of 0 becomes 1 tick.
  e->period = type == TimerPeriodic ? (trigger ? trigger : 1) : 0;
  return EFI_SUCCESS;
}

EFI_STATUS Events::wait(UINTN count, EFI_EVENT *events, UINTN *index) {
  if (count == 0 || !events || !index)
    return EFI_INVALID_PARAMETER;
  // All handles are checked before any waiting, so a bad one is reported through index even if an
  // earlier event is already signaled.
  for (UINTN i = 0; i < count; ++i) {
    Event *e = find(events[i]);
    if (!e || (e->type & EVT_NOTIFY_SIGNAL)) {
      *index = i;
      return EFI_INVALID_PARAMETER;
    }
  }
  for (;;) {
    // The lowest index wins when several events are signaled. Only the reported event is reset;
    // the others stay signaled for a later call.
    for (UINTN i = 0; i < count; ++i) {
      Event *e = find(events[i]);
      if (is_signaled(*e)) {
        e->signaled = false;
        *index = i;
        return EFI_SUCCESS;
      }
    }
    // Jump to the next thing that can happen: a timer or an arrival.
    bool have = false;
    UINT64 when = 0;
    // Timers of all events count, not just those waited on, because another timer's notify
    // function may signal one of the waited events.
    for (auto &p : events_)
      if (p->armed && (!have || p->deadline < when)) {
        when = p->deadline;
        have = true;
      }
    UINT64 arrival;
    if (next_arrival_ && next_arrival_(&arrival) && (!have || arrival < when)) {
      when = arrival;
      have = true;
    }
    // With no armed timer and no arrival to come, moving the clock would change nothing, so the
    // wait ends with an error instead of looping forever.
    if (!have) {
      Firmware::current().note_error("WaitForEvent on events that can never be signaled");
      return EFI_DEVICE_ERROR;
    }
    // With now_ at 100 and the next deadline at 150 this advances 50 ticks. Something already due
    // gives advance(0), which still fires it without moving the clock.
    advance(when > now_ ? when - now_ : 0);
  }
}

EFI_STATUS Events::signal(EFI_EVENT event) {
  Event *e = find(event);
  if (!e)
    return EFI_INVALID_PARAMETER;
  fire(*e);
  return EFI_SUCCESS;
}

EFI_STATUS Events::close(EFI_EVENT event) {
  for (size_t i = 0; i < events_.size(); ++i)
    if (events_[i].get() == event) {
      if (events_[i]->firmware_owned) {
        Firmware::current().note_error("CloseEvent on an event the firmware owns");
        return EFI_INVALID_PARAMETER;
      }
      // Erasing destroys the Event together with any armed timer, so the handle must not be used
      // afterwards.
      events_.erase(events_.begin() + i);
      return EFI_SUCCESS;
    }
  Firmware::current().note_error("CloseEvent on an unknown event");
  return EFI_INVALID_PARAMETER;
}

// Unlike wait, this does not move the clock. A timer becomes visible here only after a stall or
// wait has passed its deadline.
EFI_STATUS Events::check(EFI_EVENT event) {
  Event *e = find(event);
  if (!e || (e->type & EVT_NOTIFY_SIGNAL))
    return EFI_INVALID_PARAMETER;
  if (is_signaled(*e)) {
    e->signaled = false;
    return EFI_SUCCESS;
  }
  return EFI_NOT_READY;
}

namespace {

EFI_STATUS EFIAPI create_event(UINT32 type, EFI_TPL tpl, EFI_EVENT_NOTIFY notify, void *context,
                               EFI_EVENT *event) {
  SIM_ENTER("CreateEvent");
  return Firmware::current().events().create(type, tpl, notify, context, event);
}

EFI_STATUS EFIAPI create_event_ex(UINT32 type, EFI_TPL tpl, EFI_EVENT_NOTIFY notify,
                                  const void *context, const EFI_GUID *, EFI_EVENT *event) {
  SIM_ENTER("CreateEventEx");
  // The cast is needed because create takes a non-const context, as CreateEvent does.
  return Firmware::current().events().create(type, tpl, notify, const_cast<void *>(context), event);
}

EFI_STATUS EFIAPI set_timer(EFI_EVENT event, EFI_TIMER_DELAY type, UINT64 trigger) {
  SIM_ENTER("SetTimer");
  return Firmware::current().events().set_timer(event, type, trigger);
}

EFI_STATUS EFIAPI wait_for_event(UINTN count, EFI_EVENT *events, UINTN *index) {
  SIM_ENTER("WaitForEvent");
  return Firmware::current().events().wait(count, events, index);
}

EFI_STATUS EFIAPI signal_event(EFI_EVENT event) {
  SIM_ENTER("SignalEvent");
  return Firmware::current().events().signal(event);
}

EFI_STATUS EFIAPI close_event(EFI_EVENT event) {
  SIM_ENTER("CloseEvent");
  return Firmware::current().events().close(event);
}

EFI_STATUS EFIAPI check_event(EFI_EVENT event) {
  SIM_ENTER("CheckEvent");
  return Firmware::current().events().check(event);
}

EFI_STATUS EFIAPI stall(UINTN microseconds) {
  SIM_ENTER("Stall");
  // One microsecond is 10 ticks of 100 ns, so a stall of 50 advances 500 ticks. Timers due in that
  // span fire before the call returns.
  Firmware::current().events().advance((UINT64)microseconds * 10);
  return EFI_SUCCESS;
}

}  // namespace

void install_event_services(EFI_BOOT_SERVICES &bs) {
  bs.CreateEvent = create_event;
  bs.CreateEventEx = create_event_ex;
  bs.SetTimer = set_timer;
  bs.WaitForEvent = wait_for_event;
  bs.SignalEvent = signal_event;
  bs.CloseEvent = close_event;
  bs.CheckEvent = check_event;
  bs.Stall = stall;
}

}  // namespace sim
