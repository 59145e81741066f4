// load_files_from_option: the files a load option names, joined in one page buffer.
#include "uefi/loaders/load_files.h"

#include <string.h>

#include "uefi/console/console.h"
#include "uefi/loaders/option_scan.h"
#include "uefi/cmdline/cmdline.h"
#include "uefi/memory/memory_map.h"
#include "uefi/system_table.h"

namespace {

const EFI_GUID simple_file_system_guid = EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID;
const EFI_GUID file_info_id = EFI_FILE_INFO_ID;

// A read that succeeds with no bytes before the file's size is reached.
constexpr EFI_STATUS STATUS_FILE_ENDED_EARLY = EFI_END_OF_FILE;
// A read that reports more bytes than it was asked for: going on would ask the next read
// to write past the file's place in the buffer.
constexpr EFI_STATUS STATUS_READ_OVERSTATED = EFI_BAD_BUFFER_SIZE;

// The files read so far. The pages at addr cover `held` bytes and are the loader's until
// it returns them to the caller on success; on failure it frees them.
struct file_buffer {
  UINTN addr;
  uint32_t filled;
  uint32_t held;
};

// The growth test compares page counts, so totals whose rounding would wrap are refused.
bool too_large(uint32_t total, uint32_t size) { return size > PAGE_ROUND_MAX - total; }

EFI_STATUS grow_buffer(uint32_t new_total, UINTN soft_limit, UINTN hard_limit, UINTN *addr) {
  if (soft_limit < hard_limit) {
    EFI_STATUS st = alloc_pages_below(new_total, addr, soft_limit);
    if (st != EFI_OUT_OF_RESOURCES)
      return st;
  }
  return alloc_pages_below(new_total, addr, hard_limit);
}

EFI_STATUS read_whole(EFI_FILE_PROTOCOL *file, uint8_t *pos, uint32_t size) {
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
    size -= static_cast<uint32_t>(chunk);
  }
  return EFI_SUCCESS;
}

// The root directory of the volume the image was loaded from; *root is set only on success.
EFI_STATUS open_root(EFI_LOADED_IMAGE_PROTOCOL *loaded_image, EFI_FILE_PROTOCOL **root) {
  void *fs_proto;
  EFI_STATUS st = system_table_ptr->BootServices->HandleProtocol(
      loaded_image->DeviceHandle, &simple_file_system_guid, &fs_proto);
  if (st != EFI_SUCCESS) {
    log_printf(LOG_ERROR "ERROR: Failed to handle fs_proto\n");
    return st;
  }
  EFI_SIMPLE_FILE_SYSTEM_PROTOCOL *fs = static_cast<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL *>(fs_proto);
  EFI_FILE_PROTOCOL *opened;
  st = fs->OpenVolume(fs, &opened);
  if (st != EFI_SUCCESS) {
    log_printf(LOG_ERROR "ERROR: Failed to open volume\n");
    return st;
  }
  *root = opened;
  return EFI_SUCCESS;
}

// Appends one file to the buffer, growing it when its pages are too few; the file is
// closed again whatever happens.
EFI_STATUS append_file(EFI_FILE_PROTOCOL *root, CHAR16 *name, uint8_t *info, UINTN soft_limit,
                       UINTN hard_limit, file_buffer *b) {
  EFI_FILE_PROTOCOL *file;
  EFI_STATUS st = root->Open(root, &file, name, EFI_FILE_MODE_READ, 0);
  if (st != EFI_SUCCESS) {
    log_printf(LOG_ERROR "ERROR: Failed to open file: %ls\n", name);
    return st;
  }
  UINTN info_size = FILE_INFO_AREA_SIZE;
  st = file->GetInfo(file, &file_info_id, &info_size, info);
  if (st != EFI_SUCCESS) {
    log_printf(LOG_ERROR "ERROR: Failed to get file info\n");
    file->Close(file);
    return st;
  }
  uint32_t size;
  memcpy(&size, info + offsetof(EFI_FILE_INFO, FileSize), sizeof(size));  // its low word
  uint32_t new_total = b->filled + size;

  if (too_large(b->filled, size) || page_round_up(new_total) > page_round_up(b->filled)) {
    UINTN grown;
    st = too_large(b->filled, size) ? EFI_OUT_OF_RESOURCES
                                    : grow_buffer(new_total, soft_limit, hard_limit, &grown);
    if (st != EFI_SUCCESS) {
      log_printf(LOG_ERROR "ERROR: Failed to allocate memory for files\n");
      file->Close(file);
      return st;
    }
    if (b->addr) {
      memcpy(reinterpret_cast<void *>(grown), reinterpret_cast<const void *>(b->addr), b->filled);
      free_page_range(b->held, b->addr);
    }
    b->addr = grown;
    b->held = new_total;
  }
  st = read_whole(file, reinterpret_cast<uint8_t *>(b->addr) + b->filled, size);
  if (st != EFI_SUCCESS)
    log_printf(LOG_ERROR "ERROR: Failed to read file\n");
  file->Close(file);
  if (st == EFI_SUCCESS)
    b->filled = new_total;
  return st;
}

}  // namespace

EFI_STATUS load_files_from_option(EFI_LOADED_IMAGE_PROTOCOL *loaded_image, const CHAR16 *option,
                                  uint32_t option_bytes, UINTN soft_limit, UINTN hard_limit,
                                  UINTN *addr_out, UINTN *size_out) {
  if (!addr_out || !size_out)
    return EFI_INVALID_PARAMETER;

  void *options = loaded_image->LoadOptions;
  uint32_t options_size = loaded_image->LoadOptionsSize;
  adjust_load_options_hook(&options, &options_size);
  // Options may be null; then there is nothing to search, whatever the size says.
  option_scan scan = {static_cast<const uint8_t *>(options), options ? options_size / 2 : 0};

  // The name is built where GetInfo later writes the file's name; Open has used it by then.
  uint8_t info[FILE_INFO_AREA_SIZE] __attribute__((aligned(8)));
  CHAR16 *name = reinterpret_cast<CHAR16 *>(info + offsetof(EFI_FILE_INFO, FileName));
  EFI_FILE_PROTOCOL *root = nullptr;
  file_buffer files = {0, 0, 0};
  EFI_STATUS st = EFI_SUCCESS;
  while (st == EFI_SUCCESS && scan_for_option(&scan, option, option_bytes)) {
    take_file_name(&scan, name);
    if (!root)
      st = open_root(loaded_image, &root);
    if (st == EFI_SUCCESS)
      st = append_file(root, name, info, soft_limit, hard_limit, &files);
  }

  if (root)
    root->Close(root);
  if (st != EFI_SUCCESS) {
    free_page_range(files.held, files.addr);
    return st;
  }
  *addr_out = files.addr;
  *size_out = files.filled;
  return EFI_SUCCESS;
}
