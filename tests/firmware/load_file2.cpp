// LoadFile2 on a device path: the way a loader offers an initrd.
#include <cstring>

#include "tests/firmware/sim_firmware.h"
#include "tests/firmware/sim_load_file2.h"

namespace sim {

// Offers a test's initrd bytes through LoadFile2 on a handle whose device path names the Linux
// initrd media GUID, or a path the test supplies. That default path is 24 bytes: a 20-byte vendor
// node (4 header bytes plus the 16-byte GUID) and a 4-byte end node. Construction installs both
// protocols, destruction removes them, and load_file finds its object through the owner field.
// Each call that gets past SIM_ENTER is recorded before it is judged, and preset statuses and
// sizes can replace the normal answers.
std::vector<uint8_t> initrd_media_device_path() {
  const EFI_GUID guid = VOREL_EFI_INITRD_MEDIA_GUID;
  std::vector<uint8_t> p = {MEDIA_DEVICE_PATH, MEDIA_VENDOR_DP, 20, 0};
  const uint8_t *g = reinterpret_cast<const uint8_t *>(&guid);
  p.insert(p.end(), g, g + 16);
  p.insert(p.end(), {END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE, 4, 0});
  return p;
}

InitrdLoader::InitrdLoader(const std::vector<uint8_t> &bytes)
    : bytes_(bytes), path_(initrd_media_device_path()) {
  install();
}

InitrdLoader::InitrdLoader(const std::vector<uint8_t> &bytes,
                           const std::vector<uint8_t> &device_path)
    : bytes_(bytes), path_(device_path) {
  install();
}

void InitrdLoader::install() {
  proto_.proto.LoadFile = load_file;
  // The protocol function receives only the interface pointer, so this back pointer must keep
  // naming a live object at the same address while installed.
  proto_.owner = this;
  Handles &h = Firmware::current().handles();
  const EFI_GUID dp = EFI_DEVICE_PATH_PROTOCOL_GUID;
  const EFI_GUID lf2 = EFI_LOAD_FILE2_PROTOCOL_GUID;
  h.install(&handle_, dp, path_.data());
  h.install(&handle_, lf2, &proto_.proto);
}

InitrdLoader::~InitrdLoader() {
  // The firmware may be torn down first; there is then no handle database to uninstall from.
  if (!Firmware::exists())
    return;
  Handles &h = Firmware::current().handles();
  const EFI_GUID dp = EFI_DEVICE_PATH_PROTOCOL_GUID;
  const EFI_GUID lf2 = EFI_LOAD_FILE2_PROTOCOL_GUID;
  h.uninstall(handle_, lf2, &proto_.proto);
  h.uninstall(handle_, dp, path_.data());
}

EFI_STATUS EFIAPI InitrdLoader::load_file(EFI_LOAD_FILE2_PROTOCOL *self,
                                          EFI_DEVICE_PATH_PROTOCOL *path, BOOLEAN boot_policy,
                                          UINTN *size, void *buffer) {
  SIM_ENTER("LoadFile2.LoadFile");
  InitrdLoader *l = reinterpret_cast<Proto *>(self)->owner;
  // The caller's size is captured here because the code below may overwrite it.
  Call c{buffer != nullptr, size ? *size : 0, boot_policy, {}};
  if (path) {
    const uint8_t *p = reinterpret_cast<const uint8_t *>(path);
    size_t n = 0;
    while (true) {
      auto *node = reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(p + n);
      UINT16 len = efi_device_path_node_length(node);
      // A length under 4 cannot cover the node header; it counts as 4 bytes and ends the walk,
      // which otherwise would not advance on a zero length.
      n += len < 4 ? 4 : len;
      if (efi_device_path_is_end(node) || len < 4)
        break;
    }
    c.file_path.assign(p, p + n);
  }
  l->calls_.push_back(c);
  if (!size)
    return EFI_INVALID_PARAMETER;
  if (!buffer) {
    // Only these two statuses report a size; a query_size_ of 0 means the real one.
    if (l->size_query_status_ == EFI_BUFFER_TOO_SMALL || l->size_query_status_ == EFI_SUCCESS)
      *size = l->query_size_ ? l->query_size_ : l->bytes_.size();
    return l->size_query_status_;
  }
  // A warning status passes this test: the data is still copied and the warning returned at the
  // end.
  if (EFI_ERROR(l->load_status_))
    return l->load_status_;
  if (*size < l->bytes_.size()) {
    *size = l->bytes_.size();
    return EFI_BUFFER_TOO_SMALL;
  }
  memcpy(buffer, l->bytes_.data(), l->bytes_.size());
  *size = l->load_reported_size_ ? l->load_reported_size_ : l->bytes_.size();
  return l->load_status_;
}

}  // namespace sim
