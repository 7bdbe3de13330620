// The symbology families behind the barcode renderer. Each family has a
// validator, which checks a text and returns what the symbol will carry
// (check characters, start/stop and shifts included) or nothing, and a
// drawer, which appends that content to a bar row. Symbologies are the
// ROLLWISE_BARCODE_* codes of the public header.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/barcode_row.h"
#include "rollwise.h"

namespace rw {

// ---- EAN/UPC, with and without add-ons ----
struct EanUpcSymbol {
  enum class Layout { kEan13, kEan8, kUpcE };
  Layout layout;
  // EAN-13: 13 digits (UPC-A with a leading 0); EAN-8: 8 digits; UPC-E: the
  // six encoded digits followed by the check digit that chooses their sets.
  std::string digits;
  std::string add_on;  // empty, 2 or 5 digits
};
bool IsEanUpcSymbology(int symbology);
std::optional<EanUpcSymbol> ValidateEanUpc(int symbology, std::string_view text);
void DrawEanUpc(const EanUpcSymbol &symbol, BarRow &row);
// The EAN/UPC modulo-10 check digit: weight 3 on the rightmost digit.
int EanCheckDigit(std::string_view digits);
// The eleven UPC-A digits that a six-digit UPC-E body stands for.
std::string ExpandUpcE(std::string_view six_digits);

// ---- Code 39: plain, full ASCII, full ASCII + modulo 43 ----
// Returns the characters between the start and stop characters.
std::optional<std::string> ValidateCode39(int symbology, std::string_view text);
void DrawCode39(std::string_view characters, BarRow &row);

// ---- Interleaved 2 of 5: plain, with a check digit, ITF-14 ----
// Returns the digits to interleave (always an even count).
std::optional<std::string> ValidateItf(int symbology, std::string_view text);
void DrawItf(std::string_view digits, BarRow &row);
// ITF/ITF-14 modulo-10 check digit: weight 3 on the rightmost digit.
int ItfCheckDigit(std::string_view digits);

// ---- Codabar ----
// Returns the characters with their start and stop characters.
std::optional<std::string> ValidateCodabar(std::string_view text);
void DrawCodabar(std::string_view characters, BarRow &row);

// ---- Code 93 ----
// Returns the symbol values: data (shift characters included), C and K.
std::optional<std::vector<uint8_t>> ValidateCode93(std::string_view text);
void DrawCode93(const std::vector<uint8_t> &values, BarRow &row);

// ---- Code 128: automatic, explicit control, FNC1, GTIN ----
// Returns the symbol values from the start character to the check character.
std::optional<std::vector<uint8_t>> ValidateCode128(int symbology, std::string_view text);
void DrawCode128(const std::vector<uint8_t> &values, BarRow &row);

// ---- Code 11 ----
// Returns the characters with the check characters C (and K) appended.
std::optional<std::string> ValidateCode11(std::string_view text);
void DrawCode11(std::string_view characters, BarRow &row);

// ---- MSI Plessey: plain, with a modulo-10 check digit ----
std::optional<std::string> ValidateMsi(int symbology, std::string_view text);
void DrawMsi(std::string_view digits, BarRow &row);

}  // namespace rw
