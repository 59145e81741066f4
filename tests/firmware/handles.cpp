// Handle database and the protocol services.
#include <cstdarg>
#include <cstring>

#include "tests/firmware/sim_firmware.h"

namespace sim {

// A handle is the address of an entry owned by handles_. It is compared before use, so null or
// made-up handles are turned away without being read. Most other methods rely on this check.
Handles::Handle *Handles::get(EFI_HANDLE h) const {
  for (const auto &p : handles_)
    if (p.get() == h)
      return p.get();
  return nullptr;
}

bool Handles::valid(EFI_HANDLE h) const { return get(h) != nullptr; }

// The new handle starts with no protocols and is placed last, which sets its position in later
// searches.
EFI_HANDLE Handles::create() {
  handles_.push_back(std::make_unique<Handle>());
  return handles_.back().get();
}

EFI_STATUS Handles::install(EFI_HANDLE *handle, const EFI_GUID &guid, void *interface) {
  if (!handle)
    return EFI_INVALID_PARAMETER;
  Handle *h;
  // A null *handle asks for a new handle, which is written back so the caller can add more
  // protocols to it. A non-null one must already be in the database.
  if (*handle) {
    h = get(*handle);
    if (!h)
      return EFI_INVALID_PARAMETER;
  } else {
    *handle = create();
    h = get(*handle);
  }
  // A handle holds at most one interface for each GUID; this is why reinstalling removes the old
  // one first.
  for (auto &p : h->protocols)
    if (efi_guid_equal(p.first, guid))
      return EFI_INVALID_PARAMETER;
  h->protocols.push_back({guid, interface});
  return EFI_SUCCESS;
}

// Both the GUID and the interface pointer must match, so one owner cannot remove another's
// interface by GUID alone. The handle stays in the database even when its last protocol goes.
EFI_STATUS Handles::uninstall(EFI_HANDLE handle, const EFI_GUID &guid, void *interface) {
  Handle *h = get(handle);
  if (!h)
    return EFI_INVALID_PARAMETER;
  for (size_t i = 0; i < h->protocols.size(); ++i)
    if (efi_guid_equal(h->protocols[i].first, guid) && h->protocols[i].second == interface) {
      h->protocols.erase(h->protocols.begin() + i);
      return EFI_SUCCESS;
    }
  return EFI_NOT_FOUND;
}

// A null result can mean a missing protocol or one installed with a null interface. Callers that
// must tell these apart search with_protocol instead.
void *Handles::lookup(EFI_HANDLE handle, const EFI_GUID &guid) const {
  Handle *h = get(handle);
  if (!h)
    return nullptr;
  for (auto &p : h->protocols)
    if (efi_guid_equal(p.first, guid))
      return p.second;
  return nullptr;
}

// Handles come back in creation order, each once. A null guid selects all of them, including those
// without protocols.
std::vector<EFI_HANDLE> Handles::with_protocol(const EFI_GUID *guid) const {
  std::vector<EFI_HANDLE> out;
  for (const auto &h : handles_) {
    if (!guid) {
      out.push_back(h.get());
      continue;
    }
    for (auto &p : h->protocols)
      if (efi_guid_equal(p.first, *guid)) {
        out.push_back(h.get());
        break;
      }
  }
  return out;
}

EFI_STATUS Handles::locate_handle(EFI_LOCATE_SEARCH_TYPE type, const EFI_GUID *guid, void *,
                                  UINTN *size, EFI_HANDLE *buffer) {
  if (!size)
    return EFI_INVALID_PARAMETER;
  std::vector<EFI_HANDLE> found;
  if (type == AllHandles)
    found = with_protocol(nullptr);
  else if (type == ByProtocol) {
    if (!guid)
      return EFI_INVALID_PARAMETER;
    found = with_protocol(guid);
  } else {
    return EFI_INVALID_PARAMETER;
  }
  if (found.empty())
    return EFI_NOT_FOUND;
  // Sizes are in bytes: 3 handles of 8 bytes need 24. A smaller buffer gets that figure back in
  // *size, so the caller can allocate and ask again.
  UINTN need = found.size() * sizeof(EFI_HANDLE);
  if (*size < need) {
    *size = need;
    return EFI_BUFFER_TOO_SMALL;
  }
  // Checked only after the size, so a first call with size 0 and a null buffer can learn the space
  // needed. locate_handle_buffer depends on this order.
  if (!buffer)
    return EFI_INVALID_PARAMETER;
  memcpy(buffer, found.data(), need);
  *size = need;
  return EFI_SUCCESS;
}

namespace {

// Adds up node lengths until the end node, which is not counted. Nodes of 12 and 8 bytes before
// the end node give 20.
size_t path_size_without_end(const EFI_DEVICE_PATH_PROTOCOL *p) {
  const uint8_t *b = reinterpret_cast<const uint8_t *>(p);
  size_t n = 0;
  for (;;) {
    const EFI_DEVICE_PATH_PROTOCOL *node =
        reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(b + n);
    if (node->Type == END_DEVICE_PATH_TYPE)
      return n;
    UINT16 len = efi_device_path_node_length(node);
    // The node header alone takes 4 bytes, so a smaller length is malformed. Stopping matters
    // because a length of 0 would loop forever.
    if (len < 4)
      return n;
    n += len;
  }
}

}  // namespace

// Finds the handle whose own device path covers the longest leading part of the given path, among
// those that carry guid, and moves *path on to what remains.
EFI_STATUS Handles::locate_device_path(const EFI_GUID *guid, EFI_DEVICE_PATH_PROTOCOL **path,
                                       EFI_HANDLE *device) {
  if (!guid || !path || !*path)
    return EFI_INVALID_PARAMETER;
  const EFI_GUID dp_guid = EFI_DEVICE_PATH_PROTOCOL_GUID;
  size_t want = path_size_without_end(*path);
  const uint8_t *want_bytes = reinterpret_cast<const uint8_t *>(*path);
  EFI_HANDLE best = nullptr;
  size_t best_len = 0;
  bool have = false;
  for (EFI_HANDLE h : with_protocol(guid)) {
    // A handle may carry the wanted protocol without having a device path; it cannot be matched
    // and is passed over.
    auto *dp = static_cast<EFI_DEVICE_PATH_PROTOCOL *>(lookup(h, dp_guid));
    if (!dp)
      continue;
    size_t len = path_size_without_end(dp);
    // The handle's path must be a whole-node prefix of the given one.
    if (len > want || memcmp(dp, want_bytes, len) != 0)
      continue;
    // Equal bytes alone do not prove that whole nodes match. If the given path has nodes of 12 and
    // 8 bytes, a length of 12 is reached exactly, while 16 is stepped over to 20 and rejected.
    // Equal lengths need no walk.
    if (len < want) {
      // It must also end on a node boundary of the given path.
      size_t n = 0;
      while (n < len) {
        UINT16 node = efi_device_path_node_length(
            reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(want_bytes + n));
        if (node < 4)
          break;
        n += node;
      }
      if (n != len)
        continue;
    }
    // have is needed besides best_len because a path holding just an end node has length 0 and
    // still matches. On equal lengths the handle created first is kept.
    if (!have || len > best_len) {
      best = h;
      best_len = len;
      have = true;
    }
  }
  if (!have)
    return EFI_NOT_FOUND;
  // Tested after the search, so a missing match is reported ahead of a null device. *path is
  // changed only on success and then points into the caller's own path, at the end node if
  // everything matched.
  if (!device)
    return EFI_INVALID_PARAMETER;
  *device = best;
  *path =
      reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL *>(const_cast<uint8_t *>(want_bytes) + best_len);
  return EFI_SUCCESS;
}

EFI_STATUS Handles::disconnect(EFI_HANDLE controller, EFI_HANDLE driver, EFI_HANDLE child) {
  // Recorded even for an unknown controller, so a test sees each attempt. Nothing is really
  // disconnected; a valid controller gets the status the test has set.
  disconnects_.push_back({controller, driver, child});
  if (!valid(controller))
    return EFI_INVALID_PARAMETER;
  return disconnect_status_;
}

namespace {

Handles &db() { return Firmware::current().handles(); }

EFI_STATUS EFIAPI install_protocol_interface(EFI_HANDLE *handle, const EFI_GUID *guid,
                                             EFI_INTERFACE_TYPE type, void *interface) {
  SIM_ENTER("InstallProtocolInterface");
  if (!guid || type != EFI_NATIVE_INTERFACE)
    return EFI_INVALID_PARAMETER;
  return db().install(handle, *guid, interface);
}

EFI_STATUS EFIAPI reinstall_protocol_interface(EFI_HANDLE handle, const EFI_GUID *guid,
                                               void *old_if, void *new_if) {
  SIM_ENTER("ReinstallProtocolInterface");
  if (!guid)
    return EFI_INVALID_PARAMETER;
  // The old interface goes first because install refuses a GUID already on the handle. If this
  // fails, the database is unchanged. The handle survives without protocols, so the install below
  // finds it again.
  EFI_STATUS s = db().uninstall(handle, *guid, old_if);
  if (EFI_ERROR(s))
    return s;
  return db().install(&handle, *guid, new_if);
}

EFI_STATUS EFIAPI uninstall_protocol_interface(EFI_HANDLE handle, const EFI_GUID *guid,
                                               void *interface) {
  SIM_ENTER("UninstallProtocolInterface");
  if (!guid)
    return EFI_INVALID_PARAMETER;
  return db().uninstall(handle, *guid, interface);
}

EFI_STATUS EFIAPI handle_protocol(EFI_HANDLE handle, const EFI_GUID *guid, void **interface) {
  SIM_ENTER("HandleProtocol");
  if (!guid || !interface || !db().valid(handle))
    return EFI_INVALID_PARAMETER;
  // Membership is tested through with_protocol, since lookup alone would make a protocol with a
  // null interface look absent.
  for (auto &p : db().with_protocol(guid))
    if (p == handle) {
      *interface = db().lookup(handle, *guid);
      return EFI_SUCCESS;
    }
  return EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI register_protocol_notify(const EFI_GUID *, EFI_EVENT, void **) {
  SIM_ENTER("RegisterProtocolNotify");
  return EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI locate_handle(EFI_LOCATE_SEARCH_TYPE type, const EFI_GUID *guid, void *key,
                                UINTN *size, EFI_HANDLE *buffer) {
  SIM_ENTER("LocateHandle");
  return db().locate_handle(type, guid, key, size, buffer);
}

EFI_STATUS EFIAPI locate_device_path(const EFI_GUID *guid, EFI_DEVICE_PATH_PROTOCOL **path,
                                     EFI_HANDLE *device) {
  SIM_ENTER("LocateDevicePath");
  return db().locate_device_path(guid, path, device);
}

EFI_STATUS EFIAPI open_protocol(EFI_HANDLE handle, const EFI_GUID *guid, void **interface,
                                EFI_HANDLE, EFI_HANDLE, UINT32 attributes) {
  SIM_ENTER("OpenProtocol");
  if (!guid || !db().valid(handle))
    return EFI_INVALID_PARAMETER;
  // Only a test for presence may leave interface null; other attributes need somewhere to store
  // the result. When testing, *interface is not written even if given.
  if (!interface && attributes != EFI_OPEN_PROTOCOL_TEST_PROTOCOL)
    return EFI_INVALID_PARAMETER;
  for (auto &p : db().with_protocol(guid))
    if (p == handle) {
      if (interface && attributes != EFI_OPEN_PROTOCOL_TEST_PROTOCOL)
        *interface = db().lookup(handle, *guid);
      return EFI_SUCCESS;
    }
  return EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI close_protocol(EFI_HANDLE handle, const EFI_GUID *guid, EFI_HANDLE, EFI_HANDLE) {
  SIM_ENTER("CloseProtocol");
  if (!guid || !db().valid(handle))
    return EFI_INVALID_PARAMETER;
  // Opens are not tracked, so closing only confirms that the protocol is on the handle.
  return db().lookup(handle, *guid) ? EFI_SUCCESS : EFI_NOT_FOUND;
}

EFI_STATUS EFIAPI open_protocol_information(EFI_HANDLE, const EFI_GUID *,
                                            EFI_OPEN_PROTOCOL_INFORMATION_ENTRY **, UINTN *) {
  SIM_ENTER("OpenProtocolInformation");
  return EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI protocols_per_handle(EFI_HANDLE, EFI_GUID ***, UINTN *) {
  SIM_ENTER("ProtocolsPerHandle");
  return EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI locate_handle_buffer(EFI_LOCATE_SEARCH_TYPE type, const EFI_GUID *guid, void *key,
                                       UINTN *count, EFI_HANDLE **buffer) {
  SIM_ENTER("LocateHandleBuffer");
  if (!count || !buffer)
    return EFI_INVALID_PARAMETER;
  UINTN size = 0;
  // The first call passes no room and just learns the byte size. Any answer but
  // EFI_BUFFER_TOO_SMALL, such as EFI_NOT_FOUND, is final and goes to the caller before anything
  // is allocated.
  EFI_STATUS s = db().locate_handle(type, guid, key, &size, nullptr);
  if (s != EFI_BUFFER_TOO_SMALL)
    return s;
  void *p;
  s = Firmware::current().memory().allocate_pool(EfiBootServicesData, size, &p);
  if (EFI_ERROR(s))
    return s;
  // The second call fills the pool buffer, which the caller then owns and must free. The byte size
  // becomes a count: 24 bytes at 8 a handle are 3.
  s = db().locate_handle(type, guid, key, &size, static_cast<EFI_HANDLE *>(p));
  *buffer = static_cast<EFI_HANDLE *>(p);
  *count = size / sizeof(EFI_HANDLE);
  return s;
}

EFI_STATUS EFIAPI locate_protocol(const EFI_GUID *guid, void *, void **interface) {
  SIM_ENTER("LocateProtocol");
  if (!guid || !interface)
    return EFI_INVALID_PARAMETER;
  // When several handles carry the protocol, the one created first is used.
  std::vector<EFI_HANDLE> h = db().with_protocol(guid);
  if (h.empty()) {
    *interface = nullptr;
    return EFI_NOT_FOUND;
  }
  *interface = db().lookup(h[0], *guid);
  return EFI_SUCCESS;
}

// Runs op on each GUID/interface pair of a NULL-terminated argument list until one fails;
// returns the last status.
template <typename Op>
EFI_STATUS each_protocol(va_list ap, Op op) {
  EFI_STATUS s = EFI_SUCCESS;
  for (;;) {
    // The list ends at a null GUID, and the interface is read only after that test. A null
    // interface is therefore allowed, and an empty list succeeds.
    EFI_GUID *guid = va_arg(ap, EFI_GUID *);
    if (!guid)
      break;
    void *iface = va_arg(ap, void *);
    s = op(*guid, iface);
    if (EFI_ERROR(s))
      break;
  }
  return s;
}

EFI_STATUS EFIAPI install_multiple(EFI_HANDLE *handle, ...) {
  SIM_ENTER("InstallMultipleProtocolInterfaces");
  if (!handle)
    return EFI_INVALID_PARAMETER;
  va_list ap;
  va_start(ap, handle);
  // The lambda uses the caller's handle pointer, so when *handle is null the first pair creates
  // the handle and the later pairs join it.
  EFI_STATUS s = each_protocol(
      ap, [&](const EFI_GUID &guid, void *iface) { return db().install(handle, guid, iface); });
  va_end(ap);
  return s;
}

EFI_STATUS EFIAPI uninstall_multiple(EFI_HANDLE handle, ...) {
  SIM_ENTER("UninstallMultipleProtocolInterfaces");
  va_list ap;
  va_start(ap, handle);
  // Each pair must name the interface pointer used at installation, as uninstall compares both.
  EFI_STATUS s = each_protocol(
      ap, [&](const EFI_GUID &guid, void *iface) { return db().uninstall(handle, guid, iface); });
  va_end(ap);
  return s;
}

EFI_STATUS EFIAPI connect_controller(EFI_HANDLE, EFI_HANDLE *, EFI_DEVICE_PATH_PROTOCOL *,
                                     BOOLEAN) {
  SIM_ENTER("ConnectController");
  // There are no drivers to bind, so connecting succeeds for any handle without changing the
  // database.
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI disconnect_controller(EFI_HANDLE controller, EFI_HANDLE driver,
                                        EFI_HANDLE child) {
  SIM_ENTER("DisconnectController");
  return db().disconnect(controller, driver, child);
}

}  // namespace

// Sets only the handle and protocol entries; fill_tables calls this along with the other install
// functions to complete the boot table.
void install_handle_services(EFI_BOOT_SERVICES &bs) {
  bs.InstallProtocolInterface = install_protocol_interface;
  bs.ReinstallProtocolInterface = reinstall_protocol_interface;
  bs.UninstallProtocolInterface = uninstall_protocol_interface;
  bs.HandleProtocol = handle_protocol;
  bs.RegisterProtocolNotify = register_protocol_notify;
  bs.LocateHandle = locate_handle;
  bs.LocateDevicePath = locate_device_path;
  bs.OpenProtocol = open_protocol;
  bs.CloseProtocol = close_protocol;
  bs.OpenProtocolInformation = open_protocol_information;
  bs.ProtocolsPerHandle = protocols_per_handle;
  bs.LocateHandleBuffer = locate_handle_buffer;
  bs.LocateProtocol = locate_protocol;
  bs.InstallMultipleProtocolInterfaces = install_multiple;
  bs.UninstallMultipleProtocolInterfaces = uninstall_multiple;
  bs.ConnectController = connect_controller;
  bs.DisconnectController = disconnect_controller;
}

}  // namespace sim
