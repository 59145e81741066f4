// Graphics-output adapters and their modes.
#include "tests/firmware/sim_firmware.h"
#include "tests/firmware/sim_graphics.h"

namespace sim {

GraphicsAdapter::GraphicsAdapter(const std::vector<Mode> &modes, UINT32 current,
                                 UINT64 frame_buffer, bool console_out)
    : modes_(modes), console_out_(console_out) {
  proto_.proto.QueryMode = query_mode;
  proto_.proto.SetMode = set_mode;
  // Mode, Info and the protocol point at members of this adapter, so it must stay at one address
  // while installed.
  proto_.proto.Mode = &mode_;
  proto_.owner = this;
  mode_.MaxMode = (UINT32)modes.size();
  mode_.Mode = current;
  mode_.Info = &info_;
  mode_.SizeOfInfo = sizeof(info_);
  mode_.FrameBufferBase = frame_buffer;
  // Has to come before the size below, which is computed from info_. An out-of-range current mode
  // leaves info_ zeroed and the size 0.
  describe(current, &info_);
  // Uses the line stride, not the visible width, at 4 bytes a pixel: 832 pixels a line and 600
  // lines give 1,996,800 bytes. The cast widens the product where UINTN is 64 bits.
  mode_.FrameBufferSize = (UINTN)info_.PixelsPerScanLine * info_.VerticalResolution * 4;
  Handles &h = Firmware::current().handles();
  const EFI_GUID gop = EFI_GRAPHICS_OUTPUT_PROTOCOL_GUID;
  h.install(&handle_, gop, &proto_.proto);
  // The marker goes on the same handle as the graphics protocol, which is how a caller can tell
  // which adapter the console uses.
  if (console_out_) {
    const EFI_GUID con = EFI_CONSOLE_OUT_DEVICE_GUID;
    h.install(&handle_, con, &console_marker_);
  }
}

GraphicsAdapter::~GraphicsAdapter() {
  // The adapter may outlive the Firmware, in which case there is no handle database left to clean.
  // Otherwise the interfaces must be removed, as they point into this object.
  if (!Firmware::exists())
    return;
  Handles &h = Firmware::current().handles();
  const EFI_GUID gop = EFI_GRAPHICS_OUTPUT_PROTOCOL_GUID;
  h.uninstall(handle_, gop, &proto_.proto);
  if (console_out_) {
    const EFI_GUID con = EFI_CONSOLE_OUT_DEVICE_GUID;
    h.uninstall(handle_, con, &console_marker_);
  }
}

void GraphicsAdapter::describe(UINT32 mode, EFI_GRAPHICS_OUTPUT_MODE_INFORMATION *info) const {
  *info = {};
  // An unknown mode leaves the structure zeroed instead of reading past the list.
  if (mode >= modes_.size())
    return;
  const Mode &m = modes_[mode];
  info->HorizontalResolution = m.width;
  info->VerticalResolution = m.height;
  info->PixelFormat = m.format;
  info->PixelInformation = m.masks;
  info->PixelsPerScanLine = m.pixels_per_line;
}

EFI_STATUS EFIAPI GraphicsAdapter::query_mode(EFI_GRAPHICS_OUTPUT_PROTOCOL *self, UINT32 mode,
                                              UINTN *size,
                                              EFI_GRAPHICS_OUTPUT_MODE_INFORMATION **info) {
  SIM_ENTER("Gop.QueryMode");
  GraphicsAdapter *g = reinterpret_cast<Proto *>(self)->owner;
  // Recorded before the checks, so invalid and failing queries are seen by the test too.
  g->queries_.push_back(mode);
  if (!size || !info || mode >= g->modes_.size())
    return EFI_INVALID_PARAMETER;
  if (g->failing_queries_.count(mode))
    return EFI_DEVICE_ERROR;
  // The answer is a fresh pool allocation, which the caller owns and must free. If it fails,
  // neither *info nor *size is touched.
  void *p;
  EFI_STATUS st = Firmware::current().memory().allocate_pool(
      EfiBootServicesData, sizeof(EFI_GRAPHICS_OUTPUT_MODE_INFORMATION), &p);
  if (st != EFI_SUCCESS)
    return st;
  g->describe(mode, static_cast<EFI_GRAPHICS_OUTPUT_MODE_INFORMATION *>(p));
  *info = static_cast<EFI_GRAPHICS_OUTPUT_MODE_INFORMATION *>(p);
  *size = sizeof(EFI_GRAPHICS_OUTPUT_MODE_INFORMATION);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI GraphicsAdapter::set_mode(EFI_GRAPHICS_OUTPUT_PROTOCOL *self, UINT32 mode) {
  SIM_ENTER("Gop.SetMode");
  GraphicsAdapter *g = reinterpret_cast<Proto *>(self)->owner;
  g->set_modes_.push_back(mode);
  if (mode >= g->modes_.size())
    return EFI_UNSUPPORTED;
  // A status set by the test refuses the change and leaves the current mode and its description as
  // they were.
  if (g->set_mode_status_ != EFI_SUCCESS)
    return g->set_mode_status_;
  // Callers see the new mode through the Mode pointer they already hold, because mode_ and info_
  // are updated in place.
  g->mode_.Mode = mode;
  g->describe(mode, &g->info_);
  return EFI_SUCCESS;
}

}  // namespace sim
