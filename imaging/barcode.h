// Software one-dimensional barcodes: validation, encoding into a bar row and
// rendering into 32-bit pixels. Symbology indices:
//   0 UPC-A, 1 UPC-E, 2 EAN-13, 3 EAN-8, 4 Code 39, 5 ITF, 6 Codabar,
//   7 Code 93, 8 Code 128, 9 Code 11, 10 MSI, 11 Code 128 explicit control,
//   12 Code 128 + FNC1, 13 ITF + check digit, 14 Code 39 full ASCII + check,
//   15 Code 39 full ASCII, 16/17 EAN-13 + 2/5-digit add-on, 18/19 EAN-8 +
//   2/5, 21/22 UPC-A + 2/5, 23/24 UPC-E + 2/5, 26 MSI + check digit,
//   28 ITF-14 with bearer bars, 29 Code 128 with a GTIN check digit.
// Indices 0-8 follow the printer's barcode types 65-73.
#pragma once

#include <cstdint>

#include "imaging/barcode_row.h"

namespace rw {

inline constexpr int kMaxBarcodeTextBytes = 200;
// ITF-14 (symbology 28): quiet zone on each side and bearer frame, in dots
// whatever the unit width.
inline constexpr int kItf14QuietZoneDots = 30;
inline constexpr int kItf14BearerDots = 10;

bool IsSupportedSymbology(int symbology);

// Validates `text` for `symbology` and appends the symbol to `row` (whose
// unit width is the module width). False when the symbology is unknown, the
// text is null, empty, over 200 bytes or rejected, or the symbol does not
// fit the 2000-dot row.
bool EncodeBarcode(int symbology, const char *text, BarRow &row);

// Width in dots of the picture the renderer draws (ITF-14 with its quiet
// zones); 0 on any failure. Only the low 8 bits of unit_width count. Asking
// for a barcode's width and then its pixels with the same arguments costs
// one encoding.
int BarcodeWidth(int symbology, int unit_width, const char *text);

// Page mode: width at unit width 1 of a barcode the printer draws, by the
// printer's barcode type (65-73, or 0-8 for the same symbologies); 0 for
// other types or unencodable data.
int PrinterBarcodeWidthAtUnitOne(int printer_type, const char *data);

struct BarcodePicture {
  int width = 0;
  int height = 0;
};

// Draws the barcode into `pixels` (pixels_size bytes): width x height
// pixels, rows top first, each one exactly `background` or `foreground`.
// Nothing is written on failure (unsupported or rejected input, height
// below 1, null or short buffer).
bool RenderBarcode(int symbology, int unit_width, int height, uint32_t background, uint32_t foreground,
                   const char *text, uint32_t *pixels, int64_t pixels_size, BarcodePicture &picture);

}  // namespace rw
