/*
 * Free functions with the firmware's calling convention stand behind the service tables, and each
 * finds its test's state through current_services. The scripted_services constructor wires them
 * into the tables and publishes the object through that pointer and system_table_ptr; the
 * destructor clears both, so only one object can be in use at a time. The services that can be
 * scripted record the call first, then ask the test's std::function if one is set, and otherwise
 * give a default answer. A successful ExitBootServices sets a flag that makes later boot-service
 * calls count as late.
 */
#include "tests/uefi-main/scripted_services.h"
#include "uefi/system_table.h"
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

scripted_services *current_services;

namespace {

void note_call() {
  if (current_services->exited)
    current_services->calls_after_exit++;
}

EFI_STATUS EFIAPI fw_exit_boot_services(EFI_HANDLE, UINTN key) {
  scripted_services *s = current_services;
  // Runs before exited can change, so the first successful exit is not counted as a late call, but
  // a second attempt is.
  note_call();
  s->exit_keys.push_back(key);
  EFI_STATUS st = s->exit_boot_services ? s->exit_boot_services(key) : EFI_SUCCESS;
  if (st == EFI_SUCCESS)
    s->exited = true;
  return st;
}

EFI_STATUS EFIAPI fw_set_virtual_address_map(UINTN size, UINTN desc_size, UINT32 version,
                                             EFI_MEMORY_DESCRIPTOR *map) {
  // No note_call here: this is a runtime service, valid after boot services have ended.
  scripted_services *s = current_services;
  s->svam_calls++;
  s->svam_size = size;
  s->svam_desc_size = desc_size;
  s->svam_version = version;
  const UINT8 *p = reinterpret_cast<const UINT8 *>(map);
  // size is in bytes. The map is copied because the caller may change or reuse its buffer before
  // the test looks at it.
  s->svam_map.assign(p, p + size);
  return s->set_virtual_address_map ? s->set_virtual_address_map(size, desc_size, version, map)
                                    : EFI_SUCCESS;
}

EFI_STATUS EFIAPI fw_allocate_pool(EFI_MEMORY_TYPE, UINTN size, void **buffer) {
  note_call();
  scripted_services *s = current_services;
  s->pool_sizes.push_back(size);
  // The hook can only veto. After it returns success the buffer still comes from malloc below,
  // which overwrites whatever the hook stored in *buffer.
  if (s->allocate_pool) {
    EFI_STATUS st = s->allocate_pool(size, buffer);
    if (st != EFI_SUCCESS)
      return st;
  }
  *buffer = std::malloc(size ? size : 1);
  // Pool memory is not zeroed by contract, so a caller that counts on zeroes reads 0xA5 bytes
  // instead.
  std::memset(*buffer, 0xA5, size);
  s->live_pool.insert(*buffer);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI fw_free_pool(void *buffer) {
  note_call();
  scripted_services *s = current_services;
  s->pool_frees++;
  // A pointer that is unknown or already freed erases nothing and gets an error, so std::free
  // never sees it. pool_frees has counted the attempt by then.
  if (!s->live_pool.erase(buffer))
    return EFI_INVALID_PARAMETER;
  std::free(buffer);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI fw_get_memory_map(UINTN *size, EFI_MEMORY_DESCRIPTOR *map, UINTN *key,
                                 UINTN *desc_size, UINT32 *version) {
  note_call();
  scripted_services *s = current_services;
  s->get_memory_map_calls++;
  if (s->get_memory_map)
    return s->get_memory_map(size, map, key, desc_size, version);
  *desc_size = s->desc_size;
  // The needed size goes back to the caller, as in the usual two-call pattern: three descriptors
  // at a stride of 48 need 144 bytes. The stride is already set at this point, so the caller can
  // add room for more entries; key and version stay unwritten.
  if (*size < s->map_bytes()) {
    *size = s->map_bytes();
    return EFI_BUFFER_TOO_SMALL;
  }
  *size = s->map_bytes();
  s->write_map(map);
  *key = s->map_key;
  *version = EFI_MEMORY_DESCRIPTOR_VERSION;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI fw_allocate_pages(EFI_ALLOCATE_TYPE type, EFI_MEMORY_TYPE, UINTN pages,
                                 EFI_PHYSICAL_ADDRESS *addr) {
  note_call();
  scripted_services *s = current_services;
  // *addr is saved before the hook runs, since the hook may overwrite it with its answer.
  s->page_allocs.push_back({type, pages, *addr});
  if (s->allocate_pages)
    return s->allocate_pages(type, pages, addr);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI fw_free_pages(EFI_PHYSICAL_ADDRESS addr, UINTN pages) {
  note_call();
  // FreePages has no allocation type, so the type field is just filled with 0.
  current_services->page_frees.push_back({0, pages, addr});
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI fw_install_table(const EFI_GUID *guid, void *table) {
  note_call();
  scripted_services *s = current_services;
  s->install_calls++;
  if (s->install_table) {
    EFI_STATUS st = s->install_table(guid, table);
    if (st != EFI_SUCCESS)
      return st;
  }
  // A GUID appears at most once: a known one has its pointer replaced in place, or its entry
  // erased when table is null.
  for (size_t i = 0; i < s->tables.size(); i++) {
    if (efi_guid_equal(s->tables[i].VendorGuid, *guid)) {
      if (table)
        s->tables[i].VendorTable = table;
      else
        s->tables.erase(s->tables.begin() + i);
      s->st.NumberOfTableEntries = s->tables.size();
      s->st.ConfigurationTable = s->tables.data();
      return EFI_SUCCESS;
    }
  }
  if (!table)
    return EFI_NOT_FOUND;
  s->tables.push_back({*guid, table});
  // push_back may move the vector's storage, so the system table's pointer and count must be
  // refreshed after every change to tables.
  s->st.NumberOfTableEntries = s->tables.size();
  s->st.ConfigurationTable = s->tables.data();
  return EFI_SUCCESS;
}

// Does not call note_call, so output after the exit is captured without raising calls_after_exit.
EFI_STATUS EFIAPI fw_output_string(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *, CHAR16 *text) {
  while (*text)
    current_services->console.push_back(*text++);
  return EFI_SUCCESS;
}

}  // namespace

// Services not assigned here keep the null pointer from the header's {} initialisers, so code
// under test that needs another one must have it set first.
scripted_services::scripted_services() {
  bs.AllocatePool = fw_allocate_pool;
  bs.FreePool = fw_free_pool;
  bs.GetMemoryMap = fw_get_memory_map;
  bs.AllocatePages = fw_allocate_pages;
  bs.FreePages = fw_free_pages;
  bs.InstallConfigurationTable = fw_install_table;
  bs.ExitBootServices = fw_exit_boot_services;
  rs.SetVirtualAddressMap = fw_set_virtual_address_map;
  con_out.OutputString = fw_output_string;
  st.Hdr.Signature = EFI_SYSTEM_TABLE_SIGNATURE;
  st.BootServices = &bs;
  st.RuntimeServices = &rs;
  st.ConOut = &con_out;
  current_services = this;
  system_table_ptr = &st;
}

scripted_services::~scripted_services() {
  // Releases the buffers the code under test did not free; live_pool holds just those, so nothing
  // is freed twice.
  for (void *p : live_pool)
    std::free(p);
  current_services = nullptr;
  system_table_ptr = nullptr;
}

void *scripted_services::table(const EFI_GUID &guid) const {
  for (const EFI_CONFIGURATION_TABLE &t : tables)
    if (efi_guid_equal(t.VendorGuid, guid))
      return t.VendorTable;
  return nullptr;
}

// Works on single UTF-16 units: a surrogate pair comes out as two question marks.
std::string scripted_services::console_utf8() const {
  std::string out;
  for (char16_t c : console)
    if (c != u'\r')
      out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

// out must have room for map_bytes(). A stride larger than the struct leaves zeroed bytes after
// each descriptor, and a smaller one cuts the descriptor short.
void scripted_services::write_map(EFI_MEMORY_DESCRIPTOR *out) const {
  UINT8 *p = reinterpret_cast<UINT8 *>(out);
  for (const EFI_MEMORY_DESCRIPTOR &d : map) {
    std::memset(p, 0, desc_size);
    std::memcpy(p, &d, sizeof(d) < desc_size ? sizeof(d) : desc_size);
    p += desc_size;
  }
}

EFI_MEMORY_DESCRIPTOR conventional(UINT64 start, UINT64 pages, UINT64 attribute) {
  EFI_MEMORY_DESCRIPTOR d{};
  d.Type = EfiConventionalMemory;
  d.PhysicalStart = start;
  d.NumberOfPages = pages;
  d.Attribute = attribute;
  return d;
}

void *low_memory(size_t bytes) {
#if defined(MAP_32BIT)
  void *p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
#else
  void *p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
#endif
  // mmap reports failure as MAP_FAILED, which is not null, so it is translated for callers that
  // test for null.
  return p == MAP_FAILED ? nullptr : p;
}
