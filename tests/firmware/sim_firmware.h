// Simulated UEFI firmware for unit tests: boot and runtime service tables, pool and page
// memory it tracks, a memory map a test shapes, a console captured as UTF-16, key input and
// timers on a virtual clock, configuration tables, variables, a handle database and
// injected failures. One Firmware object exists at a time; the service functions find it
// through Firmware::current(). See README.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "efi.h"
#include "tests/firmware/sim_config_tables.h"
#include "tests/firmware/sim_console.h"
#include "tests/firmware/sim_events.h"
#include "tests/firmware/sim_handles.h"
#include "tests/firmware/sim_memory.h"
#include "tests/firmware/sim_variables.h"

namespace sim {

struct Options {
  size_t arena_size = 128u << 20;  // host memory behind the simulated RAM
  size_t arena_align = 32u << 20;  // alignment of the arena's first byte
};

class Firmware {
public:
  explicit Firmware(const Options &options = Options());
  ~Firmware();
  Firmware(const Firmware &) = delete;
  Firmware &operator=(const Firmware &) = delete;

  static Firmware &current();
  static bool exists();

  EFI_SYSTEM_TABLE *system_table() { return &st_; }
  EFI_BOOT_SERVICES *boot_services() { return &bs_; }
  EFI_RUNTIME_SERVICES *runtime_services() { return &rt_; }

  // The image being run: a handle carrying EFI_LOADED_IMAGE_PROTOCOL.
  EFI_HANDLE image_handle() const { return image_handle_; }
  EFI_LOADED_IMAGE_PROTOCOL &loaded_image() { return loaded_image_; }
  // Load options as UTF-16 text without a terminator, or as exact bytes (size may be odd).
  void set_load_options(const std::u16string &text);
  void set_load_options_bytes(const void *data, size_t size);
  void clear_load_options();

  Memory &memory() { return memory_; }
  Events &events() { return events_; }
  Console &console() { return console_; }
  ConfigTables &config_tables() { return config_tables_; }
  Variables &variables() { return variables_; }
  Handles &handles() { return handles_; }

  // Injected failures: the nth call (1 = the next one) of the named service, counted from
  // now, returns `status` without doing anything; `times` consecutive calls from there
  // fail. Names are the member names of the tables ("AllocatePool", "GetVariable") and
  // "<Protocol>.<Member>" for protocols ("ConOut.OutputString", "ConIn.ReadKeyStroke").
  void fail_call(const std::string &service, unsigned nth, EFI_STATUS status, unsigned times = 1);
  unsigned call_count(const std::string &service) const;
  const std::vector<std::string> &call_log() const { return call_log_; }
  void clear_call_log() { call_log_.clear(); }

  // Misuse the firmware noticed (bad frees, boot services after ExitBootServices, a wait
  // that could never end...). A test usually expects this to stay empty.
  const std::vector<std::string> &errors() const { return errors_; }
  void note_error(const std::string &what) { errors_.push_back(what); }

  bool boot_services_exited() const { return exited_; }
  // ExitBootServices was called with a stale key this many times.
  unsigned stale_exit_attempts() const { return stale_exits_; }

  // SetVirtualAddressMap as the stub called it.
  struct VirtualMapCall {
    UINTN map_size, descriptor_size;
    UINT32 descriptor_version;
    std::vector<uint8_t> map;
  };
  const std::vector<VirtualMapCall> &virtual_map_calls() const { return virtual_map_calls_; }
  void set_virtual_address_map_status(EFI_STATUS s) { virtual_map_status_ = s; }

  // Every service entry calls this first: it logs and counts the call, refuses boot-time
  // services after ExitBootServices and applies injected failures. Returns true when the
  // call must return *status at once.
  bool enter(const char *service, EFI_STATUS *status, bool boot_time = true);

  // For the service functions.
  EFI_STATUS exit_boot_services(EFI_HANDLE image, UINTN key);
  EFI_STATUS set_virtual_address_map(UINTN size, UINTN desc_size, UINT32 version,
                                     EFI_MEMORY_DESCRIPTOR *map);
  void publish_config_tables();

private:
  struct Fault {
    unsigned at_call;  // absolute call number that starts failing
    unsigned times;
    EFI_STATUS status;
  };

  void fill_tables();

  EFI_SYSTEM_TABLE st_{};
  EFI_BOOT_SERVICES bs_{};
  EFI_RUNTIME_SERVICES rt_{};
  EFI_LOADED_IMAGE_PROTOCOL loaded_image_{};
  std::unique_ptr<uint8_t[]> load_options_;
  EFI_HANDLE image_handle_ = nullptr;
  std::u16string vendor_ = u"Vorel test firmware";

  Memory memory_;
  Events events_;
  Console console_;
  ConfigTables config_tables_;
  Variables variables_;
  Handles handles_;

  std::map<std::string, unsigned> calls_;
  std::map<std::string, std::vector<Fault>> faults_;
  std::vector<std::string> call_log_;
  std::vector<std::string> errors_;
  bool exited_ = false;
  unsigned stale_exits_ = 0;
  std::vector<VirtualMapCall> virtual_map_calls_;
  EFI_STATUS virtual_map_status_ = EFI_SUCCESS;
};

// Shorthand for service functions: log, count, apply failures.
#define SIM_ENTER(name)                                       \
  do {                                                        \
    EFI_STATUS sim_status_;                                   \
    if (::sim::Firmware::current().enter(name, &sim_status_)) \
      return sim_status_;                                     \
  } while (0)

#define SIM_ENTER_RUNTIME(name)                                      \
  do {                                                               \
    EFI_STATUS sim_status_;                                          \
    if (::sim::Firmware::current().enter(name, &sim_status_, false)) \
      return sim_status_;                                            \
  } while (0)

// Converts UTF-16 to UTF-8 for readable assertions (unpaired surrogates become U+FFFD).
std::string utf16_to_utf8(const std::u16string &s);

}  // namespace sim
