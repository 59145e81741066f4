// The firmware object: tables, the loaded image, call accounting and injected failures,
// and the services that belong to no other file.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/firmware/sim_firmware.h"

namespace sim {

namespace {

// Firmware services are plain C function pointers, many without any context argument, so they
// reach their state through this pointer. The constructor sets it and the destructor clears it.
Firmware *g_current = nullptr;

EFI_TPL EFIAPI raise_tpl(EFI_TPL tpl) {
  // The null status means the call is counted and logged but cannot be made to fail, as RaiseTPL
  // has no status to return.
  Firmware::current().enter("RaiseTPL", nullptr);
  return tpl;
}

void EFIAPI restore_tpl(EFI_TPL) { Firmware::current().enter("RestoreTPL", nullptr); }

EFI_STATUS EFIAPI image_load(BOOLEAN, EFI_HANDLE, EFI_DEVICE_PATH_PROTOCOL *, void *, UINTN,
                             EFI_HANDLE *) {
  SIM_ENTER("LoadImage");
  return EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI image_start(EFI_HANDLE, UINTN *, CHAR16 **) {
  SIM_ENTER("StartImage");
  return EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI exit_image(EFI_HANDLE, EFI_STATUS, UINTN, CHAR16 *) {
  SIM_ENTER("Exit");
  // A boot loader under test is expected to hand over control, so reaching Exit is noted as an
  // error besides being refused.
  Firmware::current().note_error("Exit called: the image returned to the firmware");
  return EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI image_unload(EFI_HANDLE) {
  SIM_ENTER("UnloadImage");
  return EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI exit_boot_services(EFI_HANDLE image, UINTN key) {
  SIM_ENTER("ExitBootServices");
  return Firmware::current().exit_boot_services(image, key);
}

EFI_STATUS EFIAPI get_next_monotonic_count(UINT64 *count) {
  SIM_ENTER("GetNextMonotonicCount");
  // The counter is static, so it carries on across Firmware objects in one process. Tests can rely
  // on rising values, not on a particular start.
  static UINT64 n;
  if (!count)
    return EFI_INVALID_PARAMETER;
  *count = ++n;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI set_watchdog_timer(UINTN, UINT64, UINTN, CHAR16 *) {
  SIM_ENTER("SetWatchdogTimer");
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI calculate_crc32(void *data, UINTN size, UINT32 *crc) {
  SIM_ENTER("CalculateCrc32");
  if (!data || !size || !crc)
    return EFI_INVALID_PARAMETER;
  // Standard reflected CRC-32: start with all ones, work from the low bit up, invert at the end.
  // The nine ASCII bytes 123456789 give 0xcbf43926.
  UINT32 c = 0xffffffffu;
  const uint8_t *p = static_cast<const uint8_t *>(data);
  for (UINTN i = 0; i < size; ++i) {
    c ^= p[i];
    // 0u - (c & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // applied without a branch.
    for (int k = 0; k < 8; ++k)
      c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1)));
  }
  *crc = ~c;
  return EFI_SUCCESS;
}

void EFIAPI copy_mem(void *dst, void *src, UINTN n) {
  Firmware::current().enter("CopyMem", nullptr);
  // memmove is used because CopyMem allows source and destination to overlap.
  memmove(dst, src, n);
}

void EFIAPI set_mem(void *dst, UINTN n, UINT8 v) {
  Firmware::current().enter("SetMem", nullptr);
  // SetMem takes the length before the value, the reverse of memset, so the arguments swap places
  // here.
  memset(dst, v, n);
}

// Runtime services.
EFI_STATUS EFIAPI get_time(EFI_TIME *t, EFI_TIME_CAPABILITIES *caps) {
  SIM_ENTER_RUNTIME("GetTime");
  if (!t)
    return EFI_INVALID_PARAMETER;
  // The time is fixed at midnight on 1 January 2027 so that runs repeat exactly. It does not
  // follow the virtual clock in Events.
  memset(t, 0, sizeof *t);
  t->Year = 2027;
  t->Month = 1;
  t->Day = 1;
  if (caps) {
    caps->Resolution = 1;
    caps->Accuracy = 50000000;
    caps->SetsToZero = 0;
  }
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI set_time(EFI_TIME *) {
  SIM_ENTER_RUNTIME("SetTime");
  return EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI get_wakeup_time(BOOLEAN *, BOOLEAN *, EFI_TIME *) {
  SIM_ENTER_RUNTIME("GetWakeupTime");
  return EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI set_wakeup_time(BOOLEAN, EFI_TIME *) {
  SIM_ENTER_RUNTIME("SetWakeupTime");
  return EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI set_virtual_address_map(UINTN size, UINTN desc_size, UINT32 version,
                                          EFI_MEMORY_DESCRIPTOR *map) {
  SIM_ENTER_RUNTIME("SetVirtualAddressMap");
  // The work is done in the object because it needs to know whether boot services have ended and
  // keeps a record of the calls.
  return Firmware::current().set_virtual_address_map(size, desc_size, version, map);
}

EFI_STATUS EFIAPI convert_pointer(UINTN, void **) {
  SIM_ENTER_RUNTIME("ConvertPointer");
  return EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI get_variable(CHAR16 *name, const EFI_GUID *guid, UINT32 *attributes, UINTN *size,
                               void *data) {
  SIM_ENTER_RUNTIME("GetVariable");
  return Firmware::current().variables().get(name, guid, attributes, size, data);
}

EFI_STATUS EFIAPI get_next_variable_name(UINTN *size, CHAR16 *name, EFI_GUID *guid) {
  SIM_ENTER_RUNTIME("GetNextVariableName");
  return Firmware::current().variables().next_name(size, name, guid);
}

EFI_STATUS EFIAPI set_variable(CHAR16 *name, const EFI_GUID *guid, UINT32 attributes, UINTN size,
                               void *data) {
  SIM_ENTER_RUNTIME("SetVariable");
  return Firmware::current().variables().put(name, guid, attributes, size, data);
}

EFI_STATUS EFIAPI get_next_high_mono_count(UINT32 *count) {
  SIM_ENTER_RUNTIME("GetNextHighMonotonicCount");
  if (!count)
    return EFI_INVALID_PARAMETER;
  *count = 1;
  return EFI_SUCCESS;
}

// The false argument marks this as a runtime service, so using it after ExitBootServices is not
// noted as an error. Callers must be ready for the call to return.
void EFIAPI reset_system(EFI_RESET_TYPE, EFI_STATUS, UINTN, void *) {
  // A test double cannot reset; the call is logged and returns.
  Firmware::current().enter("ResetSystem", nullptr, false);
}

EFI_STATUS EFIAPI update_capsule(EFI_CAPSULE_HEADER **, UINTN, EFI_PHYSICAL_ADDRESS) {
  SIM_ENTER_RUNTIME("UpdateCapsule");
  return EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI query_capsule_capabilities(EFI_CAPSULE_HEADER **, UINTN, UINT64 *,
                                             EFI_RESET_TYPE *) {
  SIM_ENTER_RUNTIME("QueryCapsuleCapabilities");
  return EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI query_variable_info(UINT32, UINT64 *, UINT64 *, UINT64 *) {
  SIM_ENTER_RUNTIME("QueryVariableInfo");
  return EFI_UNSUPPORTED;
}

}  // namespace

Firmware::Firmware(const Options &options) : memory_(options.arena_size, options.arena_align) {
  // Since all services go through g_current, a second object would silently take over calls made
  // through the first one's tables. Stopping at once makes the mistake visible.
  if (g_current) {
    fprintf(stderr, "sim firmware: only one Firmware may exist at a time\n");
    abort();
  }
  // Set before the rest of the setup, so that anything reached from here on can already call
  // current().
  g_current = this;
  fill_tables();
  console_.attach(events_);
  // The image gets a handle of its own with the loaded-image protocol on it. DeviceHandle is not
  // set here; a Volume made without a device fills it in when it is null.
  image_handle_ = handles_.create();
  loaded_image_.Revision = EFI_LOADED_IMAGE_PROTOCOL_REVISION;
  loaded_image_.SystemTable = &st_;
  loaded_image_.ImageCodeType = EfiLoaderCode;
  loaded_image_.ImageDataType = EfiLoaderData;
  const EFI_GUID li = EFI_LOADED_IMAGE_PROTOCOL_GUID;
  handles_.install(&image_handle_, li, &loaded_image_);
}

Firmware::~Firmware() { g_current = nullptr; }

// Stops the process instead of returning null, so a service called outside a Firmware's lifetime
// fails at the call. Code that may run after destruction must ask exists() first.
Firmware &Firmware::current() {
  if (!g_current) {
    fprintf(stderr, "sim firmware: a service was called with no Firmware in place\n");
    abort();
  }
  return *g_current;
}

bool Firmware::exists() { return g_current != nullptr; }

// Fills the boot, runtime and system tables, in part through the install functions of the other
// files. The tables point into this object, so pointers taken from them are good only while it
// lives.
void Firmware::fill_tables() {
  bs_.Hdr.Signature = EFI_BOOT_SERVICES_SIGNATURE;
  // The major version sits in the upper 16 bits and the minor, times ten, in the lower: 2 and 70
  // stand for UEFI 2.7.
  bs_.Hdr.Revision = (2u << 16) | 70;
  bs_.Hdr.HeaderSize = sizeof bs_;
  bs_.RaiseTPL = raise_tpl;
  bs_.RestoreTPL = restore_tpl;
  install_memory_services(bs_);
  install_event_services(bs_);
  install_handle_services(bs_);
  install_config_table_services(bs_);
  bs_.LoadImage = image_load;
  bs_.StartImage = image_start;
  bs_.Exit = exit_image;
  bs_.UnloadImage = image_unload;
  // The qualified name is needed because the member function exit_boot_services hides the free
  // function, and a member function cannot be stored in the table.
  bs_.ExitBootServices = ::sim::exit_boot_services;
  bs_.GetNextMonotonicCount = get_next_monotonic_count;
  bs_.SetWatchdogTimer = set_watchdog_timer;
  bs_.CalculateCrc32 = calculate_crc32;
  bs_.CopyMem = copy_mem;
  bs_.SetMem = set_mem;

  rt_.Hdr.Signature = EFI_RUNTIME_SERVICES_SIGNATURE;
  rt_.Hdr.Revision = (2u << 16) | 70;
  rt_.Hdr.HeaderSize = sizeof rt_;
  rt_.GetTime = get_time;
  rt_.SetTime = set_time;
  rt_.GetWakeupTime = get_wakeup_time;
  rt_.SetWakeupTime = set_wakeup_time;
  rt_.SetVirtualAddressMap = ::sim::set_virtual_address_map;
  rt_.ConvertPointer = convert_pointer;
  rt_.GetVariable = get_variable;
  rt_.GetNextVariableName = get_next_variable_name;
  rt_.SetVariable = set_variable;
  rt_.GetNextHighMonotonicCount = get_next_high_mono_count;
  rt_.ResetSystem = reset_system;
  rt_.UpdateCapsule = update_capsule;
  rt_.QueryCapsuleCapabilities = query_capsule_capabilities;
  rt_.QueryVariableInfo = query_variable_info;

  st_.Hdr.Signature = EFI_SYSTEM_TABLE_SIGNATURE;
  st_.Hdr.Revision = (2u << 16) | 70;
  st_.Hdr.HeaderSize = sizeof st_;
  // The table points at the characters held by vendor_, so changing that string later could leave
  // the pointer stale.
  st_.FirmwareVendor = const_cast<CHAR16 *>(vendor_.c_str());
  st_.FirmwareRevision = 0x10000;
  st_.ConsoleInHandle = nullptr;
  st_.ConIn = console_.con_in();
  st_.ConOut = console_.con_out();
  st_.StdErr = console_.con_out();
  st_.RuntimeServices = &rt_;
  st_.BootServices = &bs_;
  // Comes last so that the system table already has its count and pointer when a caller first sees
  // it, even if the list is empty.
  publish_config_tables();
}

// Has to run after each change to config_tables_: adding an entry may move the array, and the
// system table holds a copy of its address and count.
void Firmware::publish_config_tables() {
  st_.NumberOfTableEntries = config_tables_.size();
  st_.ConfigurationTable = config_tables_.data();
}

void Firmware::set_load_options(const std::u16string &text) {
  // The length is passed in bytes and without a terminator. A text of 3 characters gives 6 bytes,
  // so readers must go by LoadOptionsSize and not look for a null.
  set_load_options_bytes(text.data(), text.size() * sizeof(char16_t));
}

void Firmware::set_load_options_bytes(const void *data, size_t size) {
  // Exactly `size` bytes on the heap, so that a read past them is caught on the host.
  load_options_.reset(new uint8_t[size ? size : 1]);
  // Empty options still get a one-byte allocation, so LoadOptions is non-null with size 0.
  // clear_load_options gives the other case, a null pointer. The copy is skipped since data may be
  // null.
  if (size)
    memcpy(load_options_.get(), data, size);
  loaded_image_.LoadOptions = load_options_.get();
  loaded_image_.LoadOptionsSize = (UINT32)size;
}

void Firmware::clear_load_options() {
  load_options_.reset();
  loaded_image_.LoadOptions = nullptr;
  loaded_image_.LoadOptionsSize = 0;
}

// Plans failures for a service by the name it passes to enter, such as "File.Read". The name must
// match exactly, or the fault never takes effect.
void Firmware::fail_call(const std::string &service, unsigned nth, EFI_STATUS status,
                         unsigned times) {
  // Counting starts at 1, so 0 is taken to mean the next call.
  if (nth == 0)
    nth = 1;
  // nth is relative to the calls already made. After 2 calls, nth 1 with times 3 stores at_call 3,
  // and calls 3, 4 and 5 fail. Several faults may be queued for one service.
  faults_[service].push_back({calls_[service] + nth, times, status});
}

unsigned Firmware::call_count(const std::string &service) const {
  // Uses find because the method is const and a query should not add an entry for a service that
  // was never called.
  auto it = calls_.find(service);
  return it == calls_.end() ? 0 : it->second;
}

// Run at the start of a service. True means the service should return *status at once without
// doing its work; false means carry on. A null status is for services that return nothing, which
// always carry on.
bool Firmware::enter(const char *service, EFI_STATUS *status, bool boot_time) {
  // Counted and logged before anything can fail, so failed calls appear as well and the first call
  // has number 1.
  unsigned n = ++calls_[service];
  call_log_.push_back(service);
  // This comes before the planned faults, so a boot service used too late is reported whatever
  // failure was set up for it.
  if (boot_time && exited_) {
    note_error(std::string(service) + " called after ExitBootServices");
    if (status)
      *status = EFI_UNSUPPORTED;
    return status != nullptr;
  }
  auto it = faults_.find(service);
  if (it == faults_.end() || !status)
    return false;
  // The first fault whose range holds this call wins, in the order they were added. The upper
  // bound is exclusive: at_call 3 with times 2 covers calls 3 and 4.
  for (const Fault &f : it->second)
    if (n >= f.at_call && n < f.at_call + f.times) {
      *status = f.status;
      return true;
    }
  return false;
}

EFI_STATUS Firmware::exit_boot_services(EFI_HANDLE image, UINTN key) {
  if (image != image_handle_)
    return EFI_INVALID_PARAMETER;
  // The key must belong to the current memory map. A caller holding an old one has to fetch the
  // map again and retry; stale_exits_ counts such attempts, but not those with a wrong image
  // handle.
  if (key != memory_.map_key()) {
    ++stale_exits_;
    return EFI_INVALID_PARAMETER;
  }
  // From here on enter refuses boot services, and set_virtual_address_map begins to accept calls.
  exited_ = true;
  return EFI_SUCCESS;
}

EFI_STATUS Firmware::set_virtual_address_map(UINTN size, UINTN desc_size, UINT32 version,
                                             EFI_MEMORY_DESCRIPTOR *map) {
  if (!exited_) {
    note_error("SetVirtualAddressMap before ExitBootServices");
    return EFI_UNSUPPORTED;
  }
  VirtualMapCall c{size, desc_size, version, {}};
  // The descriptors are copied as raw bytes, so the record outlives the caller's buffer and makes
  // no assumption about desc_size. A null or empty map is recorded with no bytes.
  if (map && size)
    c.map.assign(reinterpret_cast<uint8_t *>(map), reinterpret_cast<uint8_t *>(map) + size);
  virtual_map_calls_.push_back(c);
  // The call is recorded whatever status the test has chosen to return, and no address is really
  // remapped.
  return virtual_map_status_;
}

}  // namespace sim
