#include "uefi/loaders/load_files.h"

#include <string.h>

#include "uefi/console/console.h"
#include "uefi/loaders/option_scan.h"
#include "uefi/cmdline/cmdline.h"
#include "uefi/memory/memory_map.h"
#include "uefi/system_table.h"

static const EFI_GUID simple_file_system_guid = EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID;
static const EFI_GUID file_info_id = EFI_FILE_INFO_ID;

enum : uint32_t { PAGE_BYTES = 4096 };

// A read that succeeds with no bytes before the file's size is reached.
static const EFI_STATUS STATUS_FILE_ENDED_EARLY = EFI_END_OF_FILE;
// A read that reports more bytes than it was asked for: going on would ask the next read
// to write past the file's place in the buffer.
static const EFI_STATUS STATUS_READ_OVERSTATED = EFI_BAD_BUFFER_SIZE;

// The growth test compares page counts, so totals whose rounding would wrap are refused.
static bool too_large(uint32_t total, uint32_t size) {
  return size > UINT32_MAX - (PAGE_BYTES - 1) - total;
}

static uint32_t page_round(uint32_t bytes) {
  return (bytes + PAGE_BYTES - 1) & ~(PAGE_BYTES - 1);
}

static EFI_STATUS grow_buffer(uint32_t new_total, UINTN soft_limit, UINTN hard_limit, UINTN *addr) {
  if (soft_limit < hard_limit) {
    EFI_STATUS st = alloc_pages_below(new_total, addr, soft_limit);
    if (st != EFI_OUT_OF_RESOURCES)
      return st;
  }
  return alloc_pages_below(new_total, addr, hard_limit);
}

static EFI_STATUS read_whole(EFI_FILE_PROTOCOL *file, uint8_t *pos, uint32_t size) {
  while (size > 0) {
    UINTN chunk = size;
    EFI_STATUS st = file->Read(file, &chunk, pos);
    if (st != EFI_SUCCESS)
      return st;
    if (chunk == 0)
      return STATUS_FILE_ENDED_EARLY;
    if (chunk > size)
      return STATUS_READ_OVERSTATED;
    pos += chunk;
    size -= (uint32_t)chunk;
  }
  return EFI_SUCCESS;
}

EFI_STATUS load_files_from_option(EFI_LOADED_IMAGE_PROTOCOL *loaded_image, const CHAR16 *option,
                                  uint32_t option_bytes, UINTN soft_limit, UINTN hard_limit,
                                  UINTN *addr_out, UINTN *size_out) {
  if (!addr_out || !size_out)
    return EFI_INVALID_PARAMETER;
  EFI_BOOT_SERVICES *bs = system_table_ptr->BootServices;

  void *options = loaded_image->LoadOptions;
  uint32_t options_size = loaded_image->LoadOptionsSize;
  adjust_load_options_hook(&options, &options_size);
  // Options may be null; then there is nothing to search, whatever the size says.
  option_scan scan = {(const uint8_t *)options, options ? options_size / 2 : 0};

  uint8_t info[FILE_INFO_AREA_SIZE] __attribute__((aligned(8)));
  CHAR16 *name = (CHAR16 *)(info + offsetof(EFI_FILE_INFO, FileName));
  EFI_FILE_PROTOCOL *root = nullptr;
  UINTN buffer = 0;
  uint32_t total = 0;

  while (scan_for_option(&scan, option, option_bytes)) {
    take_file_name(&scan, name);
    if (!root) {
      void *fs_proto;
      EFI_STATUS st = bs->HandleProtocol(loaded_image->DeviceHandle,
                                         &simple_file_system_guid, &fs_proto);
      if (st != EFI_SUCCESS) {
        log_printf(LOG_ERROR "ERROR: Failed to handle fs_proto\n");
        return st;
      }
      EFI_SIMPLE_FILE_SYSTEM_PROTOCOL *fs = (EFI_SIMPLE_FILE_SYSTEM_PROTOCOL *)fs_proto;
      st = fs->OpenVolume(fs, &root);
      if (st != EFI_SUCCESS) {
        log_printf(LOG_ERROR "ERROR: Failed to open volume\n");
        return st;
      }
    }

    EFI_FILE_PROTOCOL *file;
    EFI_STATUS st = root->Open(root, &file, name, EFI_FILE_MODE_READ, 0);
    if (st != EFI_SUCCESS) {
      log_printf(LOG_ERROR "ERROR: Failed to open file: %ls\n",
          name);
      root->Close(root);
      free_page_range(total, buffer);
      return st;
    }
    UINTN info_size = FILE_INFO_AREA_SIZE;
    st = file->GetInfo(file, &file_info_id, &info_size, info);
    if (st != EFI_SUCCESS) {
      log_printf(LOG_ERROR "ERROR: Failed to get file info\n");
      file->Close(file);
      root->Close(root);
      free_page_range(total, buffer);
      return st;
    }
    uint32_t size;
    memcpy(&size, info + offsetof(EFI_FILE_INFO, FileSize), sizeof(size));  // its low word
    uint32_t new_total = total + size;

    if (too_large(total, size) || page_round(new_total) > page_round(total)) {
      UINTN grown;
      st = too_large(total, size) ? EFI_OUT_OF_RESOURCES
                                  : grow_buffer(new_total, soft_limit, hard_limit, &grown);
      if (st != EFI_SUCCESS) {
        log_printf(LOG_ERROR "ERROR: Failed to allocate memory for files\n");
        file->Close(file);
        root->Close(root);
        free_page_range(total, buffer);
        return st;
      }
      if (buffer) {
        memcpy((void *)(uintptr_t)grown, (void *)(uintptr_t)buffer, total);
        free_page_range(total, buffer);
      }
      buffer = grown;
    }
    st = read_whole(file, (uint8_t *)(uintptr_t)buffer + total, size);
    if (st != EFI_SUCCESS) {
      log_printf(LOG_ERROR "ERROR: Failed to read file\n");
      file->Close(file);
      root->Close(root);
      free_page_range(new_total, buffer);
      return st;
    }
    file->Close(file);
    total = new_total;
  }
  *addr_out = buffer;
  *size_out = total;
  if (root)
    root->Close(root);
  return EFI_SUCCESS;
}
