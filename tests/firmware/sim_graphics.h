// Graphics adapters: EFI_GRAPHICS_OUTPUT_PROTOCOL with a list of modes, a current mode and a
// frame buffer address; optionally the console-out device protocol on the same handle.
// QueryMode returns pool records the caller must free. Failures: "Gop.QueryMode" and
// "Gop.SetMode" through Firmware::fail_call, or per mode below.
#pragma once

#include <set>
#include <vector>

#include "efi.h"

namespace sim {

class GraphicsAdapter {
public:
  struct Mode {
    UINT32 width, height;
    UINT32 format;
    EFI_PIXEL_BITMASK masks;
    UINT32 pixels_per_line;
  };
  static Mode rgb(UINT32 w, UINT32 h) { return {w, h, 0, {}, w}; }
  static Mode bgr(UINT32 w, UINT32 h) { return {w, h, 1, {}, w}; }
  static Mode bitmask(UINT32 w, UINT32 h, EFI_PIXEL_BITMASK m) { return {w, h, 2, m, w}; }
  static Mode blt_only(UINT32 w, UINT32 h) { return {w, h, 3, {}, w}; }

  GraphicsAdapter(const std::vector<Mode> &modes, UINT32 current, UINT64 frame_buffer,
                  bool console_out);
  ~GraphicsAdapter();
  GraphicsAdapter(const GraphicsAdapter &) = delete;
  GraphicsAdapter &operator=(const GraphicsAdapter &) = delete;

  EFI_HANDLE handle() const { return handle_; }
  EFI_GRAPHICS_OUTPUT_PROTOCOL *protocol() { return &proto_.proto; }
  UINT32 current_mode() const { return mode_.Mode; }
  void fail_query_of(UINT32 mode) { failing_queries_.insert(mode); }
  void set_set_mode_status(EFI_STATUS s) { set_mode_status_ = s; }

  const std::vector<UINT32> &queries() const { return queries_; }
  const std::vector<UINT32> &set_mode_calls() const { return set_modes_; }

private:
  static EFI_STATUS EFIAPI query_mode(EFI_GRAPHICS_OUTPUT_PROTOCOL *, UINT32, UINTN *,
                                      EFI_GRAPHICS_OUTPUT_MODE_INFORMATION **);
  static EFI_STATUS EFIAPI set_mode(EFI_GRAPHICS_OUTPUT_PROTOCOL *, UINT32);
  void describe(UINT32 mode, EFI_GRAPHICS_OUTPUT_MODE_INFORMATION *info) const;

  struct Proto {
    EFI_GRAPHICS_OUTPUT_PROTOCOL proto;
    GraphicsAdapter *owner;
  } proto_{};
  EFI_GRAPHICS_OUTPUT_PROTOCOL_MODE mode_{};
  EFI_GRAPHICS_OUTPUT_MODE_INFORMATION info_{};
  std::vector<Mode> modes_;
  EFI_HANDLE handle_ = nullptr;
  bool console_out_;
  int console_marker_ = 0;
  std::set<UINT32> failing_queries_;
  EFI_STATUS set_mode_status_ = EFI_SUCCESS;
  std::vector<UINT32> queries_;
  std::vector<UINT32> set_modes_;
};

}  // namespace sim
