// The printer's own symbol encoders: one-dimensional barcodes and PDF417
// with libzint (Code 128 with the printer's explicit code sets, see
// code128.h), QR codes with libqrencode. They produce modules; the caller
// draws them at the sizes the printer's settings ask for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/render/code128.h"

namespace rwsim {

struct ModuleMatrix {
  int columns = 0;
  int rows = 0;
  std::vector<uint8_t> dark;  // rows x columns, 1 = dark module
  bool At(int column, int row) const { return dark[size_t(row) * columns + column] != 0; }
};

// The barcode type numbers of GS k: 0-6 (zero-terminated data) and 65-73
// (counted data) for UPC-A, UPC-E, EAN-13, EAN-8, Code 39, ITF, Codabar,
// then 72 Code 93 and 73 Code 128. Nothing for other numbers.
const char *LinearTypeName(int type);
std::optional<LinearSymbol> EncodeLinear(int type, const uint8_t *data, size_t n, std::string *error);

// level: 0 L, 1 M, 2 Q, 3 H; version 0 lets the encoder choose. 8-bit data.
std::optional<ModuleMatrix> EncodeQr(const uint8_t *data, size_t n, int version, int level,
                                     std::string *error);

// columns and rows 0 choose automatically; errorLevel -1 chooses from the
// data length, 0 to 8 fixes it.
std::optional<ModuleMatrix> EncodePdf417(const uint8_t *data, size_t n, int columns, int rows,
                                         int errorLevel, bool truncated, std::string *error);

}  // namespace rwsim
