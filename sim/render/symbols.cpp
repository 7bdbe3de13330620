/*
 * Turns barcode, QR and PDF417 data into module patterns for the caller to draw. Linear types are
 * checked, tidied and mapped from the printer's type numbers onto zint symbologies, with Code 128
 * handed to EncodeCode128; PDF417 also goes through zint, and QR codes through libqrencode. Zint
 * symbols are held in a unique_ptr with ZintDeleter, so an early return frees them. The modules
 * are copied out into a LinearSymbol or ModuleMatrix, and a failure returns nullopt, with a
 * message in *error when error is non-null.
 */
#include "sim/render/symbols.h"

#include <qrencode.h>
#include <zint.h>

#include <cctype>
#include <memory>

namespace rwsim {
namespace {

struct ZintDeleter {
  void operator()(zint_symbol *s) const { ZBarcode_Delete(s); }
};
using ZintSymbol = std::unique_ptr<zint_symbol, ZintDeleter>;

// Zint packs each row's modules eight to a byte, least significant bit first: column 10 reads bit
// 2 of byte 1.
bool ZintModule(const zint_symbol &s, int row, int column) {
  return (s.encoded_data[row][column >> 3] >> (column & 7)) & 1;
}

// Encodes with zint; a warning still gives a symbol, an error gives none.
ZintSymbol ZintEncode(int symbology, const std::string &data, std::string *error) {
  ZintSymbol s(ZBarcode_Create());
  if (!s) {
    if (error) *error = "out of memory";
    return nullptr;
  }
  s->symbology = symbology;
  // DATA_MODE hands the bytes to zint unchanged instead of reading them as UTF-8 text.
  s->input_mode = DATA_MODE;
  const int result =
      ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char *>(data.data()), int(data.size()));
  // Results below ZINT_ERROR are warnings and still leave a usable symbol.
  if (result >= ZINT_ERROR) {
    if (error) *error = s->errtxt[0] ? s->errtxt : "the data cannot be encoded";
    return nullptr;
  }
  return s;
}

bool AllDigits(const std::string &s) {
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

// Types 0-6 and 65-73 share one table, so 65 also gives "UPC-A"; Code 93 and Code 128 exist only
// as 72 and 73, and 7 to 64 give nullptr.
const char *LinearTypeName(int type) {
  static const char *const kNames[] = {"UPC-A", "UPC-E", "EAN-13", "EAN-8", "Code 39",
                                       "ITF",   "Codabar", "Code 93", "Code 128"};
  if (type >= 0 && type <= 6) return kNames[type];
  if (type >= 65 && type <= 73) return kNames[type - 65];
  return nullptr;
}

std::optional<LinearSymbol> EncodeLinear(int type, const uint8_t *data, size_t n, std::string *error) {
  // For example 67 becomes index 2 (EAN-13); numbers outside both ranges are rejected just below
  // before the index is used.
  const int index = type >= 65 ? type - 65 : type;
  if (!LinearTypeName(type)) {
    if (error) *error = "unknown barcode type";
    return std::nullopt;
  }
  if (index == 8) return EncodeCode128(data, n, error);

  std::string text(reinterpret_cast<const char *>(data), n);
  int symbology = 0;
  switch (index) {
    // A _CHK symbology means the data already carries its check digit, which zint verifies: 12
    // UPC-A digits include it, 11 let zint compute it.
    case 0: symbology = text.size() >= 12 ? BARCODE_UPCA_CHK : BARCODE_UPCA; break;
    case 1: symbology = text.size() == 8 || text.size() >= 12 ? BARCODE_UPCE_CHK : BARCODE_UPCE; break;
    case 2: symbology = text.size() >= 13 ? BARCODE_EANX_CHK : BARCODE_EANX; break;
    // 8 EAN-8 digits include the check digit, 7 leave it to zint; any other length is rejected
    // further down.
    case 3: symbology = text.size() >= 8 ? BARCODE_EANX_CHK : BARCODE_EANX; break;
    case 4:
      // The start and stop characters are the printer's to add.
      if (!text.empty() && text.front() == '*') text.erase(0, 1);
      if (!text.empty() && text.back() == '*') text.pop_back();
      symbology = BARCODE_CODE39;
      break;
    case 5: symbology = BARCODE_C25INTER; break;
    case 6:
      // Upper case lets the start and stop letters a-d match Codabar's A-D.
      for (char &c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
      symbology = BARCODE_CODABAR;
      break;
    case 7: symbology = BARCODE_CODE93; break;
  }
  // Only UPC, EAN and ITF data is held to digits, and the check runs after the Code 39 asterisks
  // are stripped.
  if ((index <= 3 || index == 5) && !AllDigits(text)) {
    if (error) *error = std::string(LinearTypeName(type)) + " takes digits only";
    return std::nullopt;
  }
  // EAN-13 and EAN-8 are told apart by their length alone.
  if (index == 2 && text.size() < 12) {
    if (error) *error = "EAN-13 needs 12 or 13 digits";
    return std::nullopt;
  }
  if (index == 3 && (text.size() < 7 || text.size() > 8)) {
    if (error) *error = "EAN-8 needs 7 or 8 digits";
    return std::nullopt;
  }
  ZintSymbol s = ZintEncode(symbology, text, error);
  if (!s) return std::nullopt;
  LinearSymbol symbol;
  // A linear symbol repeats the same modules in every row, so only row 0 is read; s->width counts
  // modules, not dots.
  symbol.modules.resize(size_t(s->width));
  for (int c = 0; c < s->width; ++c) symbol.modules[size_t(c)] = ZintModule(*s, 0, c) ? 1 : 0;
  symbol.text = reinterpret_cast<const char *>(s->text);
  return symbol;
}

std::optional<ModuleMatrix> EncodeQr(const uint8_t *data, size_t n, int version, int level,
                                     std::string *error) {
  // Version 0 is accepted and lets libqrencode pick the smallest version that fits.
  if (n == 0 || version < 0 || version > 40) {
    if (error) *error = n == 0 ? "QR code without data" : "QR version out of range";
    return std::nullopt;
  }
  // level & 3 keeps the index inside the table: 5 gives M and -1 gives H.
  static const QRecLevel kLevels[] = {QR_ECLEVEL_L, QR_ECLEVEL_M, QR_ECLEVEL_Q, QR_ECLEVEL_H};
  std::unique_ptr<QRcode, void (*)(QRcode *)> code(
      QRcode_encodeData(int(n), data, version, kLevels[level & 3]), &QRcode_free);
  if (!code) {
    if (error) *error = "the data does not fit a QR code of this version and level";
    return std::nullopt;
  }
  ModuleMatrix m;
  m.columns = m.rows = code->width;
  m.dark.resize(size_t(code->width) * code->width);
  // libqrencode keeps other flags in the upper bits of each byte; bit 0 alone marks a dark module.
  for (size_t i = 0; i < m.dark.size(); ++i) m.dark[i] = code->data[i] & 1;
  return m;
}

std::optional<ModuleMatrix> EncodePdf417(const uint8_t *data, size_t n, int columns, int rows,
                                         int errorLevel, bool truncated, std::string *error) {
  if (n == 0) {
    if (error) *error = "PDF417 without data";
    return std::nullopt;
  }
  ZintSymbol s(ZBarcode_Create());
  if (!s) return std::nullopt;
  s->symbology = truncated ? BARCODE_PDF417COMP : BARCODE_PDF417;
  s->input_mode = DATA_MODE;
  // Out-of-range requests fall back to zint's automatic choice: errorLevel 9 becomes -1, 31
  // columns or 2 rows become 0.
  s->option_1 = errorLevel >= 0 && errorLevel <= 8 ? errorLevel : -1;
  s->option_2 = columns >= 1 && columns <= 30 ? columns : 0;
  s->option_3 = rows >= 3 && rows <= 90 ? rows : 0;
  int result = ZBarcode_Encode(s.get(), data, int(n));
  if (result >= ZINT_ERROR && (s->option_2 || s->option_3)) {
    // The printer lets the data decide when the chosen shape cannot hold it.
    ZintSymbol retry(ZBarcode_Create());
    if (!retry) return std::nullopt;
    retry->symbology = s->symbology;
    retry->input_mode = DATA_MODE;
    retry->option_1 = s->option_1;
    // The move assignment frees the failed symbol through ZintDeleter.
    s = std::move(retry);
    result = ZBarcode_Encode(s.get(), data, int(n));
  }
  if (result >= ZINT_ERROR) {
    if (error) *error = s->errtxt[0] ? s->errtxt : "the data cannot be encoded";
    return std::nullopt;
  }
  ModuleMatrix m;
  m.columns = s->width;
  m.rows = s->rows;
  m.dark.resize(size_t(m.columns) * m.rows);
  for (int r = 0; r < m.rows; ++r)
    for (int c = 0; c < m.columns; ++c) m.dark[size_t(r) * m.columns + c] = ZintModule(*s, r, c) ? 1 : 0;
  return m;
}

}  // namespace rwsim
