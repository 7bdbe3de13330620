// Symbology dispatch and the pixel renderer.
#include "imaging/barcode.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>

#include "imaging/barcode_symbologies.h"
#include "imaging/last_result.h"

namespace rw {
namespace {

// strnlen looks at most one byte past the limit, so text with no terminator is not scanned any
// further. A length of 201 therefore means the text is over the limit and is refused, as is empty
// text.
std::optional<std::string_view> BoundedText(const char *text) {
  if (!text) return std::nullopt;
  size_t length = strnlen(text, kMaxBarcodeTextBytes + 1);
  if (length == 0 || length > static_cast<size_t>(kMaxBarcodeTextBytes)) return std::nullopt;
  return std::string_view(text, length);
}

// Draws only when validation succeeded. A row that ends up with no width still counts as a
// failure.
template <class Validated, class Draw>
bool Encode(const Validated &validated, BarRow &row, Draw draw) {
  if (!validated) return false;
  draw(*validated, row);
  return row.Width() > 0;
}

// A count of 0 writes nothing, which is what happens to the margins of symbols other than ITF-14.
void FillRun(uint32_t *out, int count, uint32_t colour) { std::fill_n(out, count, colour); }

// The bar row at the caller's unit width (its low 8 bits), null when the
// text is refused. A width and then the pixels of the same barcode cost one
// encoding: the last one on this thread is kept with its arguments (see
// last_result.h). The pointer is good until the next call on this thread.
const BarRow *EncodedRow(int symbology, int unit_width, const char *text) {
  const auto bounded = BoundedText(text);
  if (!bounded) return nullptr;
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t *>(bounded->data()), bounded->size());
  // Only the low 8 bits of unit_width form the key, so unit widths 2 and 258 share a cached row.
  const int numbers[] = {symbology, unit_width & 0xFF};
  thread_local LastResult<BarRow> last;
  // A hit skips validation and encoding; the kept row was built from the same symbology, masked
  // unit width and text bytes.
  if (const BarRow *kept = last.Find(numbers, bytes)) return kept;
  BarRow row(numbers[1]);
  if (!EncodeBarcode(symbology, text, row)) return nullptr;
  // The pointer refers to thread-local storage and is replaced by the next encoding on this
  // thread.
  return &last.Keep(numbers, bytes, row);
}

}  // namespace

// The printer's barcode types name the first nine software symbologies in
// the same order, so one offset turns one into the other.
constexpr int kPrinterToSoftware = ROLLWISE_POS_BARCODE_UPC_A - ROLLWISE_BARCODE_UPC_A;
// These assertions stop the build if either list of constants is reordered, because the single
// offset would then map types to the wrong symbology.
static_assert(ROLLWISE_POS_BARCODE_UPC_E - kPrinterToSoftware == ROLLWISE_BARCODE_UPC_E);
static_assert(ROLLWISE_POS_BARCODE_EAN13 - kPrinterToSoftware == ROLLWISE_BARCODE_EAN13);
static_assert(ROLLWISE_POS_BARCODE_EAN8 - kPrinterToSoftware == ROLLWISE_BARCODE_EAN8);
static_assert(ROLLWISE_POS_BARCODE_CODE39 - kPrinterToSoftware == ROLLWISE_BARCODE_CODE39);
static_assert(ROLLWISE_POS_BARCODE_ITF - kPrinterToSoftware == ROLLWISE_BARCODE_ITF);
static_assert(ROLLWISE_POS_BARCODE_CODABAR - kPrinterToSoftware == ROLLWISE_BARCODE_CODABAR);
static_assert(ROLLWISE_POS_BARCODE_CODE93 - kPrinterToSoftware == ROLLWISE_BARCODE_CODE93);
static_assert(ROLLWISE_POS_BARCODE_CODE128 - kPrinterToSoftware == ROLLWISE_BARCODE_CODE128);

bool IsSupportedSymbology(int symbology) {
  switch (symbology) {
    case ROLLWISE_BARCODE_UPC_A: case ROLLWISE_BARCODE_UPC_E: case ROLLWISE_BARCODE_EAN13:
    case ROLLWISE_BARCODE_EAN8: case ROLLWISE_BARCODE_CODE39: case ROLLWISE_BARCODE_ITF:
    case ROLLWISE_BARCODE_CODABAR: case ROLLWISE_BARCODE_CODE93: case ROLLWISE_BARCODE_CODE128:
    case ROLLWISE_BARCODE_CODE11: case ROLLWISE_BARCODE_MSI: case ROLLWISE_BARCODE_CODE128_EXPLICIT:
    case ROLLWISE_BARCODE_CODE128_FNC1: case ROLLWISE_BARCODE_ITF_CHECK:
    case ROLLWISE_BARCODE_CODE39_FULL_ASCII_CHECK: case ROLLWISE_BARCODE_CODE39_FULL_ASCII:
    case ROLLWISE_BARCODE_EAN13_ADDON2: case ROLLWISE_BARCODE_EAN13_ADDON5:
    case ROLLWISE_BARCODE_EAN8_ADDON2: case ROLLWISE_BARCODE_EAN8_ADDON5:
    case ROLLWISE_BARCODE_UPC_A_ADDON2: case ROLLWISE_BARCODE_UPC_A_ADDON5:
    case ROLLWISE_BARCODE_UPC_E_ADDON2: case ROLLWISE_BARCODE_UPC_E_ADDON5:
    case ROLLWISE_BARCODE_MSI_CHECK: case ROLLWISE_BARCODE_ITF14: case ROLLWISE_BARCODE_CODE128_GTIN:
      return true;
    default:
      return false;
  }
}

// The text is bounded again here because EncodeBarcode is also called directly, not only through
// EncodedRow. All EAN/UPC variants, add-ons included, share one validator and drawer.
bool EncodeBarcode(int symbology, const char *text, BarRow &row) {
  auto bounded = BoundedText(text);
  if (!bounded || !IsSupportedSymbology(symbology)) return false;
  std::string_view t = *bounded;
  if (IsEanUpcSymbology(symbology)) return Encode(ValidateEanUpc(symbology, t), row, DrawEanUpc);
  switch (symbology) {
    case ROLLWISE_BARCODE_CODE39:
    case ROLLWISE_BARCODE_CODE39_FULL_ASCII_CHECK:
    case ROLLWISE_BARCODE_CODE39_FULL_ASCII:
      return Encode(ValidateCode39(symbology, t), row, DrawCode39);
    case ROLLWISE_BARCODE_ITF:
    case ROLLWISE_BARCODE_ITF_CHECK:
    case ROLLWISE_BARCODE_ITF14:
      return Encode(ValidateItf(symbology, t), row, DrawItf);
    case ROLLWISE_BARCODE_CODABAR:
      return Encode(ValidateCodabar(t), row, DrawCodabar);
    case ROLLWISE_BARCODE_CODE93:
      return Encode(ValidateCode93(t), row, DrawCode93);
    case ROLLWISE_BARCODE_CODE128:
    case ROLLWISE_BARCODE_CODE128_EXPLICIT:
    case ROLLWISE_BARCODE_CODE128_FNC1:
    case ROLLWISE_BARCODE_CODE128_GTIN:
      return Encode(ValidateCode128(symbology, t), row, DrawCode128);
    case ROLLWISE_BARCODE_CODE11:
      return Encode(ValidateCode11(t), row, DrawCode11);
    case ROLLWISE_BARCODE_MSI:
    case ROLLWISE_BARCODE_MSI_CHECK:
      return Encode(ValidateMsi(symbology, t), row, DrawMsi);
    default:
      return false;
  }
}

// ITF-14 adds a fixed quiet zone on each side: a 200-dot row becomes 200 + 2 * 30 = 260 dots.
int BarcodeWidth(int symbology, int unit_width, const char *text) {
  const BarRow *row = EncodedRow(symbology, unit_width, text);
  if (!row) return 0;
  return row->Width() + (symbology == ROLLWISE_BARCODE_ITF14 ? 2 * kItf14QuietZoneDots : 0);
}

int PrinterBarcodeWidthAtUnitOne(int printer_type, const char *data) {
  // Printer types in the POS range are shifted by the offset. Any other value is taken as a
  // software code, and only UPC-A to Code 128 are accepted.
  const bool printer_code = printer_type >= ROLLWISE_POS_BARCODE_UPC_A && printer_type <= ROLLWISE_POS_BARCODE_CODE128;
  const int symbology = printer_code ? printer_type - kPrinterToSoftware : printer_type;
  if (symbology < ROLLWISE_BARCODE_UPC_A || symbology > ROLLWISE_BARCODE_CODE128) return 0;
  return BarcodeWidth(symbology, 1, data);
}

bool RenderBarcode(int symbology, int unit_width, int height, uint32_t background, uint32_t foreground,
                   const char *text, uint32_t *pixels, int64_t pixels_size, BarcodePicture &picture) {
  const BarRow *encoded = EncodedRow(symbology, unit_width, text);
  if (!encoded || height < 1) return false;
  const BarRow &row = *encoded;
  const bool itf14 = symbology == ROLLWISE_BARCODE_ITF14;
  const int margin = itf14 ? kItf14QuietZoneDots : 0;
  const int width = row.Width() + 2 * margin;
  // The size is checked in 64 bits at 4 bytes per pixel before anything is written, so a short
  // buffer is left untouched.
  if (!pixels || pixels_size < int64_t{width} * height * 4) return false;

  // One row is drawn and then copied: every row of a linear symbol is alike.
  uint32_t *first = pixels;
  FillRun(first, margin, background);
  uint32_t *out = first + margin;
  for (size_t i = 0; i < row.RunCount(); ++i) {
    FillRun(out, row.Run(i), BarRow::Colour(i) ? foreground : background);
    out += row.Run(i);
  }
  FillRun(out, margin, background);
  // Every later row is a copy of row 0, which is the first width pixels of the buffer.
  for (int y = 1; y < height; ++y) std::memcpy(pixels + size_t(y) * width, first, size_t(width) * sizeof(uint32_t));

  if (itf14) {
    // Bearer frame: full rows at the top and bottom, side bars in every row.
    const int frame = kItf14BearerDots;
    for (int y = 0; y < height; ++y) {
      uint32_t *line = pixels + size_t(y) * width;
      // With a height of 50, rows 0 to 9 and 40 to 49 are filled solid and rows 10 to 39 get side
      // bars. When the height is below 10, the first test alone fills every row.
      if (y < frame || (height >= frame && y >= height - frame)) {
        FillRun(line, width, foreground);
      } else if (width > 2 * kItf14QuietZoneDots) {
        FillRun(line, frame, foreground);
        FillRun(line + width - frame, frame, foreground);
      }
    }
  }
  // The picture is filled in only on success.
  picture.width = width;
  picture.height = height;
  return true;
}

}  // namespace rw
