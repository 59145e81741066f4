// The handle database: handles carrying protocol interfaces, the protocol services of the
// boot services table and LocateDevicePath. Protocol doubles (files, GOP, LoadFile2 ...)
// install their interfaces here.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "efi.h"

namespace sim {

class Handles {
public:
  struct Handle {
    std::vector<std::pair<EFI_GUID, void *>> protocols;
  };

  // A new handle, or an existing one, with the protocol added.
  EFI_HANDLE create();
  EFI_STATUS install(EFI_HANDLE *handle, const EFI_GUID &guid, void *interface);
  EFI_STATUS uninstall(EFI_HANDLE handle, const EFI_GUID &guid, void *interface);
  void *lookup(EFI_HANDLE handle, const EFI_GUID &guid) const;
  bool valid(EFI_HANDLE handle) const;
  std::vector<EFI_HANDLE> with_protocol(const EFI_GUID *guid) const;  // null: all handles

  // Handles in the order LocateHandle reports them (creation order).
  size_t count() const { return handles_.size(); }

  // DisconnectController as the program called it, and its result.
  struct Disconnect {
    EFI_HANDLE controller, driver, child;
  };
  const std::vector<Disconnect> &disconnects() const { return disconnects_; }
  void set_disconnect_status(EFI_STATUS s) { disconnect_status_ = s; }
  EFI_STATUS disconnect(EFI_HANDLE controller, EFI_HANDLE driver, EFI_HANDLE child);

  EFI_STATUS locate_handle(EFI_LOCATE_SEARCH_TYPE type, const EFI_GUID *guid, void *key,
                           UINTN *size, EFI_HANDLE *buffer);
  EFI_STATUS locate_device_path(const EFI_GUID *guid, EFI_DEVICE_PATH_PROTOCOL **path,
                                EFI_HANDLE *device);

private:
  Handle *get(EFI_HANDLE h) const;
  std::vector<std::unique_ptr<Handle>> handles_;
  std::vector<Disconnect> disconnects_;
  EFI_STATUS disconnect_status_ = EFI_SUCCESS;
};

void install_handle_services(EFI_BOOT_SERVICES &bs);

}  // namespace sim
