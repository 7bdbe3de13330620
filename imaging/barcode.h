// Software one-dimensional barcodes: validation, encoding into a bar row and
// rendering into 32-bit pixels. Symbologies are the ROLLWISE_BARCODE_*
// codes of the public header; the first nine follow the printer's barcode
// types ROLLWISE_POS_BARCODE_* in the same order.
#pragma once

#include <cstdint>

#include "imaging/barcode_row.h"
#include "rollwise.h"

namespace rw {

inline constexpr int kMaxBarcodeTextBytes = 200;
// ITF-14: quiet zone on each side and bearer frame, in dots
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
// printer's barcode type (ROLLWISE_POS_BARCODE_*, or the ROLLWISE_BARCODE_*
// code of the same symbology, UPC-A to Code 128); 0 for other types or
// unencodable data.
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
