// A boot-services table whose answers each test scripts: it records every call, tracks
// pool buffers, answers GetMemoryMap from a described map and captures console output.
#pragma once
#include <efi.h>
#include <functional>
#include <set>
#include <string>
#include <vector>

struct page_call {
  EFI_ALLOCATE_TYPE type;
  UINTN pages;
  EFI_PHYSICAL_ADDRESS addr;  // the address passed in
};

struct scripted_services {
  EFI_SYSTEM_TABLE st{};
  EFI_BOOT_SERVICES bs{};
  EFI_RUNTIME_SERVICES rs{};
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL con_out{};

  // The map GetMemoryMap reports, with the stride it reports.
  std::vector<EFI_MEMORY_DESCRIPTOR> map;
  UINTN desc_size = sizeof(EFI_MEMORY_DESCRIPTOR);
  UINTN map_key = 0x1234;
  // Replaces the map-shaped answer when set.
  std::function<EFI_STATUS(UINTN *, EFI_MEMORY_DESCRIPTOR *, UINTN *, UINTN *, UINT32 *)> get_memory_map;
  // Answers AllocatePages; default: success, AllocateMaxAddress gives the limit itself.
  std::function<EFI_STATUS(EFI_ALLOCATE_TYPE, UINTN, EFI_PHYSICAL_ADDRESS *)> allocate_pages;
  std::function<EFI_STATUS(UINTN, void **)> allocate_pool;
  std::function<EFI_STATUS(const EFI_GUID *, void *)> install_table;
  // ExitBootServices(key) and SetVirtualAddressMap answers; defaults: success.
  std::function<EFI_STATUS(UINTN)> exit_boot_services;
  std::function<EFI_STATUS(UINTN, UINTN, UINT32, EFI_MEMORY_DESCRIPTOR *)> set_virtual_address_map;
  std::vector<UINTN> exit_keys;   // the key of every ExitBootServices call
  bool exited = false;            // a call succeeded
  int calls_after_exit = 0;       // boot-service calls after that
  // What SetVirtualAddressMap received.
  int svam_calls = 0;
  UINTN svam_size = 0, svam_desc_size = 0;
  UINT32 svam_version = 0;
  std::vector<UINT8> svam_map;

  // Installed configuration tables, in installation order; a null table removes its GUID.
  std::vector<EFI_CONFIGURATION_TABLE> tables;
  int install_calls = 0;
  void *table(const EFI_GUID &guid) const;

  std::vector<UINTN> pool_sizes;         // every AllocatePool size, in order
  std::set<void *> live_pool;
  int pool_frees = 0;
  int get_memory_map_calls = 0;
  std::vector<page_call> page_allocs;    // successful and failed AllocatePages
  std::vector<page_call> page_frees;
  std::u16string console;

  scripted_services();
  ~scripted_services();
  std::string console_utf8() const;
  // The map as the firmware lays it out at the reported stride.
  void write_map(EFI_MEMORY_DESCRIPTOR *out) const;
  UINTN map_bytes() const { return map.size() * desc_size; }
};

extern scripted_services *current_services;

// Page-aligned memory below 4 GiB (where the stub keeps its 32-bit addresses), never freed.
void *low_memory(size_t bytes);

EFI_MEMORY_DESCRIPTOR conventional(UINT64 start, UINT64 pages, UINT64 attribute = 0);
