// The bounds that keep the print engine's memory and time in proportion to
// its input, whatever a stream declares.
#pragma once

#include <cstddef>

#include "sim/grammar/command_table.h"  // kMaxCommandBytes, kMaxInlineText

namespace rwsim {

inline constexpr int kMinWidthDots = 8;
inline constexpr int kMaxWidthDots = 4096;
// A receipt picture holds at most this many dots; a longer receipt goes on
// in a new picture.
inline constexpr size_t kMaxReceiptDots = size_t(16) << 20;
inline constexpr int kMaxReceiptRows = 16384;
// Page-mode pages (at most kMaxReceiptDots dots too) and label pages.
inline constexpr int kMaxPageRows = 8192;
inline constexpr int kMaxLabelWidth = 2048;
inline constexpr int kMaxLabelRows = 4096;
// Images: widest raster row in bytes (8192 dots).
inline constexpr int kMaxImageRowBytes = 1024;

// Entries of each list in one job's JSON line; the rest are only counted.
inline constexpr size_t kMaxListedEntries = 1000;

}  // namespace rwsim

namespace rwsim {
// Widest and tallest symbol picture (barcode, QR, PDF417) in dots.
inline constexpr int kMaxSymbolDots = 2048;
}  // namespace rwsim
