/*
 * Implements each markup Sink callback as one or more SDK JX_Pos_* calls on handle_, so a receipt
 * laid out by the markup code turns into a printer job on whatever handle was given. Every SDK
 * result goes through Check, which keeps only the first failure together with the document line
 * last set by BeginLine; later commands are still sent, and the caller reads Failure() once the
 * whole document has been emitted. multiByte_ mirrors the printer's character mode, so Text and
 * Rules switch modes only when the mode actually changes. Image, QrCode and Barcode translate
 * markup pictures and symbols into the SDK's raster, QR and barcode calls.
 */
#include "cli/printer_sink.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cli/markup/text.h"

namespace rwcli {
namespace {

// Code table 0 (PC437) has the single-line box characters; the rounded
// corners of the markup's tables become square ones.
char BoxByte(char32_t c) {
  // Any character not listed maps to a space, so an unexpected box character leaves a gap in the
  // rule instead of failing the job.
  switch (c) {
    case U'─': return char(0xC4);
    case U'│': return char(0xB3);
    case U'┌':
    case U'╭': return char(0xDA);
    case U'┐':
    case U'╮': return char(0xBF);
    case U'└':
    case U'╰': return char(0xC0);
    case U'┘':
    case U'╯': return char(0xD9);
    case U'├': return char(0xC3);
    case U'┤': return char(0xB4);
    case U'┬': return char(0xC2);
    case U'┴': return char(0xC1);
    case U'┼': return char(0xC5);
    default: return ' ';
  }
}

// Fewer than 9 characters selects the short symbology: "upc" with 8 digits gives UPC-E, and "ean"
// with 13 digits gives EAN-13. Any type not named here, including an empty one, falls back to
// CODE128.
int PosBarcodeType(const std::string &type, size_t length) {
  const bool short_form = length < 9;
  if (type == "upc") return short_form ? ROLLWISE_POS_BARCODE_UPC_E : ROLLWISE_POS_BARCODE_UPC_A;
  if (type == "ean" || type == "jan") return short_form ? ROLLWISE_POS_BARCODE_EAN8 : ROLLWISE_POS_BARCODE_EAN13;
  if (type == "code39") return ROLLWISE_POS_BARCODE_CODE39;
  if (type == "itf") return ROLLWISE_POS_BARCODE_ITF;
  if (type == "codabar" || type == "nw7") return ROLLWISE_POS_BARCODE_CODABAR;
  if (type == "code93") return ROLLWISE_POS_BARCODE_CODE93;
  return ROLLWISE_POS_BARCODE_CODE128;
}

// UPC-E written as 0 and six or seven digits, expanded to the UPC-A form
// whose eleven digits the printer compresses again.
std::string UpcEAsUpcA(const std::string &s) {
  // Reads the first seven characters, and s[6] chooses the expansion. Example "0123453": s[6] is
  // '3', so the result is "012" + "3" + "00000" + "45" = "01230000045", eleven digits.
  std::string r = s.substr(0, 3);
  switch (s[6]) {
    case '0':
    case '1':
    case '2': return r + s[6] + "0000" + s.substr(3, 3);
    case '3': return r + s[3] + "00000" + s.substr(4, 2);
    case '4': return r + s.substr(3, 2) + "00000" + s[5];
    default: return r + s.substr(3, 3) + "0000" + s[6];
  }
}

}  // namespace

void PrinterSink::Check(int result, const char *what) {
  // A nonzero result counts as success. Only the first failure is recorded, so the error names the
  // command that started the trouble and not a later one that failed because of it.
  if (result || failure_) return;
  failure_ = markup::Error{line_, std::string(what) + ": " + rollwise_last_error_message()};
}

void PrinterSink::Bytes(std::string_view bytes, const char *what) {
  // An empty piece sends nothing, so no SDK call and no check are made.
  if (!bytes.empty()) Check(JX_Pos_PrintTextInBytes(handle_, bytes.data(), int(bytes.size())), what);
}

void PrinterSink::MultiByte(bool on) {
  // Skips the SDK call when the printer is already in the requested mode.
  if (on == multiByte_) return;
  Check(on ? JX_Pos_SetMultiByteMode(handle_) : JX_Pos_SetSingleByteMode(handle_), "character mode");
  multiByte_ = on;
}

void PrinterSink::Open() {
  // The reset comes first because it would undo every setting made after it.
  Check(JX_Pos_ResetPrinter(handle_), "reset");
  Check(JX_Pos_SetAsciiTextFontType(handle_, ROLLWISE_FONT_A), "font");
  Check(JX_Pos_SetAsciiTextCharRightSpacing(handle_, 0), "character spacing");
  Check(JX_Pos_SetKanjiTextCharSpacing(handle_, 0, 0), "character spacing");
  // Lines as tall as their characters, so that ruled tables join up.
  Check(JX_Pos_SetTextLineHeight(handle_, 0), "line spacing");
  Check(JX_Pos_SetCharacterCodepage(handle_, ROLLWISE_CODEPAGE_PC437), "code table");
  Check(JX_Pos_SetMultiByteEncoding(handle_, ROLLWISE_ENCODING_UTF8), "encoding");
  // After the reset the real mode is not known, so the flag is forced false; otherwise the guard
  // in MultiByte could skip the command that switches to multi-byte mode.
  multiByte_ = false;
  MultiByte(true);
}

void PrinterSink::Normal() {
  Check(JX_Pos_SetTextUnderline(handle_, ROLLWISE_UNDERLINE_NONE), "underline");
  Check(JX_Pos_SetTextBold(handle_, ROLLWISE_OFF), "emphasis");
  Check(JX_Pos_SetTextWhiteOnBlack(handle_, ROLLWISE_OFF), "inversion");
  Check(JX_Pos_SetTextScale(handle_, ROLLWISE_TEXT_SCALE_1X, ROLLWISE_TEXT_SCALE_1X), "size");
}

void PrinterSink::Area(int left, int width, int right) {
  // Columns are converted at 12 dots each, and negative values are clamped: left 2 and width 40
  // give a 24-dot margin and a 480-dot area, while a width of 0 still gives 12 dots.
  Check(JX_Pos_SetPrintAreaLeftMargin(handle_, std::max(left, 0) * 12), "left margin");
  Check(JX_Pos_SetPrintAreaWidth(handle_, std::max(width, 1) * 12), "print area");
}

void PrinterSink::Align(int align) { Check(JX_Pos_SetAlignment(handle_, align), "alignment"); }
void PrinterSink::Absolute(int dots) { Check(JX_Pos_SetHorizontalAbsolutePrintPosition(handle_, dots), "position"); }
void PrinterSink::Relative(int dots) { Check(JX_Pos_SetHorizontalRelativePrintPosition(handle_, dots), "position"); }
void PrinterSink::Underline() { Check(JX_Pos_SetTextUnderline(handle_, ROLLWISE_UNDERLINE_TWO_DOTS), "underline"); }
void PrinterSink::Emphasis() { Check(JX_Pos_SetTextBold(handle_, ROLLWISE_ON), "emphasis"); }
void PrinterSink::Invert() { Check(JX_Pos_SetTextWhiteOnBlack(handle_, ROLLWISE_ON), "inversion"); }

void PrinterSink::Scale(int marks) {
  // ^ doubles the width, ^^ the height, ^^^ both, then 3 to 6 times both.
  const int w = marks == 1 || marks == 3 ? 2 : marks == 2 ? 1 : marks - 1;
  // Traced: 1 mark gives w=2, h=1; 2 gives 1, 2; 3 gives 2, 2; 4 gives 3, 3; 7 gives 6, 6. The SDK
  // takes the scale minus one, so 1x is passed as 0.
  const int h = marks == 2 || marks == 3 ? 2 : marks == 1 ? 1 : marks - 1;
  Check(JX_Pos_SetTextScale(handle_, w - 1, h - 1), "size");
}

void PrinterSink::Text(std::u32string_view text) {
  // Text may follow Rules, which leave the printer in single-byte mode, so the mode is restored
  // before the UTF-8 bytes go out.
  MultiByte(true);
  Bytes(EncodeUtf8(text), "text");
}

void PrinterSink::Rules(std::u32string_view boxes) {
  MultiByte(false);
  std::string bytes;
  // Each box character becomes exactly one byte, so a rule keeps its column width.
  for (char32_t c : boxes) bytes += BoxByte(c);
  Bytes(bytes, "rule");
}

void PrinterSink::VerticalRules(const std::vector<int> &widths, int height) {
  // Sets the vertical scale to height so that one bar spans the whole row; height 3 passes 2.
  Check(JX_Pos_SetTextScale(handle_, ROLLWISE_TEXT_SCALE_1X, height - 1), "size");
  MultiByte(false);
  Bytes("\xB3", "rule");
  // One bar is printed before the loop and one after each column, each moved w*12 dots right:
  // widths {10, 5} give a bar, a 120-dot move, a bar, a 60-dot move and a bar.
  for (int w : widths) {
    Relative(w * 12);
    Bytes("\xB3", "rule");
  }
}

void PrinterSink::LineFeed() { Bytes("\n", "line feed"); }
void PrinterSink::Cut() { Check(JX_Pos_FeedAndHalfCutPaper(handle_), "cut"); }
void PrinterSink::Command(std::string_view bytes) { Bytes(bytes, "command"); }

void PrinterSink::Image(std::string_view png) {
  // Transparent parts are paper, and greys get the markup's usual gamma of
  // 1.8 before they are dithered, so pictures come out as receiptline
  // prints them.
  int width = 0, height = 0, channels = 0;
  // Decoding always asks for 4 channels, so every pixel below is RGBA whatever the file holds.
  std::unique_ptr<stbi_uc, void (*)(void *)> rgba(stbi_load_from_memory(reinterpret_cast<const stbi_uc *>(png.data()),
                                                                        int(png.size()), &width, &height, &channels, 4),
                                                  stbi_image_free);
  // A decode failure or more than 2^25 (33,554,432) pixels stops here; the first recorded failure
  // still wins.
  if (!rgba || int64_t(width) * height > (int64_t(1) << 25)) {
    if (!failure_)
      failure_ = markup::Error{line_, std::string("the image cannot be printed: ") +
                                          (rgba ? "it has more than 2^25 dots" : stbi_failure_reason())};
    return;
  }
  // Built once on first use. It brightens the middle greys: 128 maps to about 174.
  static const std::array<uint8_t, 256> kGamma = [] {
    std::array<uint8_t, 256> table{};
    for (int v = 0; v < 256; ++v) table[size_t(v)] = uint8_t(std::lround(255.0 * std::pow(v / 255.0, 1 / 1.8)));
    return table;
  }();
  std::vector<uint8_t> grey(size_t(width) * size_t(height));
  for (size_t i = 0; i < grey.size(); ++i) {
    const stbi_uc *p = rgba.get() + 4 * i;
    // Weights are in thousandths and +500 rounds the result to the nearest value.
    const unsigned luminance = (299u * p[0] + 587u * p[1] + 114u * p[2] + 500u) / 1000u;
    // Blends the grey toward white by alpha: alpha 0 gives 255 (paper). Luminance 100 at alpha 128
    // gives 255 - (155*128+127)/255 = 255 - 78 = 177.
    const unsigned onPaper = 255u - ((255u - luminance) * p[3] + 127u) / 255u;
    grey[i] = kGamma[onPaper];
  }
  // The image width doubles as the row stride because the grey buffer has no padding.
  Check(JX_Pos_PrintRasterImageFromPixels(handle_, grey.data(), int(grey.size()), width, height, width,
                                          ROLLWISE_PIXEL_FORMAT_GREY, ROLLWISE_BINARIZE_ERROR_DIFFUSION,
                                          ROLLWISE_COMPRESSION_NONE),
        "image");
}

void PrinterSink::QrCode(const markup::Symbol &symbol) {
  // Any level other than 'm', 'q' or 'h' gives level L.
  const int level = symbol.options.level == 'm'   ? ROLLWISE_POS_QR_LEVEL_M
                    : symbol.options.level == 'q' ? ROLLWISE_POS_QR_LEVEL_Q
                    : symbol.options.level == 'h' ? ROLLWISE_POS_QR_LEVEL_H
                                                  : ROLLWISE_POS_QR_LEVEL_L;
  Check(JX_Pos_PrintQRCodeUseEpsonCmd(handle_, symbol.options.cell, level, symbol.data.c_str()), "QR code");
}

void PrinterSink::Barcode(const markup::Symbol &symbol) {
  const markup::SymbolOptions &o = symbol.options;
  Check(JX_Pos_SetBarcodeUnitWidth(handle_, o.width), "barcode width");
  Check(JX_Pos_SetBarcodeHeight(handle_, o.height), "barcode height");
  Check(JX_Pos_SetBarcodeReadableTextPosition(handle_,
                                              o.hri ? ROLLWISE_READABLE_TEXT_BELOW : ROLLWISE_READABLE_TEXT_NONE),
        "barcode text");
  std::string data = symbol.data;
  // The type is chosen from the length before any trimming, so a check digit the user wrote still
  // counts toward the short-form test.
  const int type = PosBarcodeType(o.type, data.size());
  switch (type) {
    // Drops any check digit, keeping 12, 7 or 11 digits; UPC-E is expanded to the 11-digit UPC-A
    // form but is still printed with the UPC-E type.
    case ROLLWISE_POS_BARCODE_EAN13: data = data.substr(0, 12); break;
    case ROLLWISE_POS_BARCODE_EAN8: data = data.substr(0, 7); break;
    case ROLLWISE_POS_BARCODE_UPC_A: data = data.substr(0, 11); break;
    case ROLLWISE_POS_BARCODE_UPC_E: data = UpcEAsUpcA(data); break;
    default: break;
  }
  if (type == ROLLWISE_POS_BARCODE_CODE128) {
    Check(JX_Pos_PrintBarcode_Code128Auto(handle_, data.c_str()), "barcode");
  } else {
    Check(JX_Pos_PrintBarcode(handle_, type, data.c_str()), "barcode");
  }
}

}  // namespace rwcli
