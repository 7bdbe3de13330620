// What the printer commands keep per handle, and how they write: each
// command goes out whole, in one write through the handle's port.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>

#include "printer/text_layout_state.h"
#include "sdk/handle.h"

namespace rw {

struct PrinterState {
  // Text and barcode geometry last sent by the receipt setters; lives as
  // long as the handle, surviving printer resets and reopens.
  TextLayoutState layout;
  // Print-result queries send their count modulo 10 as the process id; a
  // nonzero exit-query flag makes them give up (set from any thread).
  std::atomic<uint32_t> printResultCounter{0};
  std::atomic<int> exitQuery{0};
};

// The handle's printer state, made on the first command that needs it.
PrinterState &PrinterOf(Handle &h);

// Writes `bytes` whole within `timeoutMs`: true when every byte reached the
// port, else false with the reason recorded (`what` names the bytes in it:
// "the command").
bool WriteWhole(Handle &h, std::span<const uint8_t> bytes, unsigned timeoutMs, const char *what);
// A receipt or label command, with the handle's command write time-out.
bool WriteCommand(Handle &h, std::span<const uint8_t> bytes);
// A settings package, always with its own fixed time-out.
bool WritePackage(Handle &h, std::span<const uint8_t> bytes);

}  // namespace rw
