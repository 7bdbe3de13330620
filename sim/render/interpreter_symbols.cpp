// Barcodes (GS k), QR codes (GS k 97, GS ( k, the double QR command) and
// PDF417 (GS ( k): encoded by the printer's own encoders and drawn with the
// current barcode settings.
#include <algorithm>

#include "base/byte_order.h"
#include "sim/render/interpreter.h"
#include "sim/render/render_limits.h"

namespace rwsim {
namespace {

// Wraps raw command bytes as text for the log without copying them.
std::string_view Text(const uint8_t *p, size_t n) { return {reinterpret_cast<const char *>(p), n}; }

// QR error correction from the level byte of GS k 97: 1 to 4 are L, M, Q,
// H; 0 is L and anything above 4 is H.
int QrLevelFromOneBased(int level) { return level <= 1 ? 0 : std::min(level - 1, 3); }

// Error correction of the double QR command: 0 to 3 or '0' to '3', or the
// letters L, M, Q, H.
int QrLevelFromByte(uint8_t b) {
  // Letters of either case and the digits '0' to '3' map to 0 to 3; any other byte is taken as a
  // number and capped at 3, so 2 stays 2 and 0x20 becomes 3 (H).
  switch (b) {
    case 'L': case 'l': return 0;
    case 'M': case 'm': return 1;
    case 'Q': case 'q': return 2;
    case 'H': case 'h': return 3;
  }
  if (b >= '0' && b <= '3') return b - '0';
  return std::min<int>(b, 3);
}

}  // namespace

// Cells sit side by side from x = 0; the count is cut so that count * cellW never exceeds
// kMaxSymbolDots.
Bitmap Interpreter::TextPicture(std::string_view text, int cellW, int cellH) {
  const int count = int(std::min<size_t>(text.size(), size_t(kMaxSymbolDots / cellW)));
  Bitmap picture(count * cellW, cellH);
  for (int i = 0; i < count; ++i)
    picture.Draw(glyphs_.Cell(static_cast<unsigned char>(text[size_t(i)]), cellW, cellH, false), i * cellW, 0);
  return picture;
}

// On failure the encoder's message goes to lastSymbolError_ for the caller's log entry. On success
// the barcode is counted and logged here, so callers must not count it again.
std::optional<Interpreter::SymbolPicture> Interpreter::LinearPicture(int type, const uint8_t *data, size_t n,
                                                                     int unit, int height) {
  std::string error;
  const auto symbol = EncodeLinear(type, data, n, &error);
  if (!symbol) {
    lastSymbolError_ = error;
    return std::nullopt;
  }
  // The module count is capped so that modules * unit stays within kMaxSymbolDots.
  unit = std::clamp(unit, 1, 16);
  height = std::clamp(height, 1, kMaxSymbolDots);
  const int modules = std::min(int(symbol->modules.size()), kMaxSymbolDots / unit);

  // Readable text in font A (24-dot line) or font B (9 x 17 in an 18-dot line).
  const int position = barcode_.hriPosition & 3;
  // hriPosition bit 0 puts the readable text above the bars and bit 1 below; 3 gives both. Each
  // text band is 18 dots tall for font B and 24 for font A.
  const int band = barcode_.hriFont ? 18 : 24;
  Bitmap text;
  if (position) text = TextPicture(symbol->text, barcode_.hriFont ? 9 : 12, barcode_.hriFont ? 17 : 24);
  const int above = position == 1 || position == 3 ? band : 0;
  const int below = position >= 2 ? band : 0;

  SymbolPicture picture;
  picture.barsWidth = modules * unit;
  picture.barsHeight = height;
  picture.barsTop = above;
  // The picture is as wide as the wider of bars and text, and both are centred. With bars 100 dots
  // and text 120 dots, the width is 120, originX is 10 and textX is 0.
  const int width = std::max(picture.barsWidth, text.Width());
  picture.originX = (width - picture.barsWidth) / 2;
  picture.dots = Bitmap(width, above + height + below);
  for (int m = 0; m < modules; ++m)
    if (symbol->modules[size_t(m)])
      picture.dots.Fill(picture.originX + m * unit, above, picture.originX + (m + 1) * unit, above + height,
                        Paint::kBlack);
  const int textX = (width - text.Width()) / 2;
  if (above) picture.dots.Draw(text, textX, 0);
  if (below) picture.dots.Draw(text, textX, above + height);
  ++log_.Drawn().barcodes;
  log_.Symbol(LinearTypeName(type), symbol->text);
  return picture;
}

// Each module becomes moduleW x moduleH dots, with both sizes clamped to 1..64. The bitmap's size
// is capped at kMaxSymbolDots on each side.
Interpreter::SymbolPicture Interpreter::MatrixPicture(const ModuleMatrix &m, int moduleW, int moduleH) const {
  moduleW = std::clamp(moduleW, 1, 64);
  moduleH = std::clamp(moduleH, 1, 64);
  SymbolPicture picture;
  picture.barsWidth = std::min(m.columns * moduleW, kMaxSymbolDots);
  picture.barsHeight = std::min(m.rows * moduleH, kMaxSymbolDots);
  picture.dots = Bitmap(picture.barsWidth, picture.barsHeight);
  for (int r = 0; r < m.rows; ++r)
    for (int c = 0; c < m.columns; ++c)
      if (m.At(c, r))
        picture.dots.Fill(c * moduleW, r * moduleH, (c + 1) * moduleW, (r + 1) * moduleH, Paint::kBlack);
  return picture;
}

// In line mode the picture is printed as a band of its own, cut to maxReceiptRows_.
void Interpreter::PrintSymbol(const SymbolPicture &picture, bool bottomOnBaseline) {
  if (!pageMode_) {
    Bitmap dots = picture.dots;
    if (dots.Height() > maxReceiptRows_) dots.Resize(maxReceiptRows_);
    PrintBand(dots);
    return;
  }
  // Barcodes stand on the vertical position with the lower edge of their
  // bars; two-dimensional symbols hang from it.
  const int top = bottomOnBaseline ? pageV_ - picture.barsTop - picture.barsHeight + 1 : pageV_;
  // Shifting by originX starts the bars, not any wider text, at pageU_, and pageU_ advances by the
  // bar width only. For a barcode at pageV_ 100 with barsTop 24 and barsHeight 60, top is 17, so
  // the bars cover rows 41 to 100.
  page_.Place(picture.dots, pageU_ - picture.originX, top);
  pageU_ += picture.barsWidth;
  pageDrawn_ = true;
}

void Interpreter::PrintLinear(int type, const uint8_t *data, size_t n, const uint8_t *command, size_t length) {
  // Module width and bar height come from the current barcode settings rather than from the
  // command.
  const auto picture = LinearPicture(type, data, n, barcode_.unit, barcode_.height);
  if (!picture) {
    log_.Skip(offset_, command, length, "barcode not printed: " + lastSymbolError_);
    return;
  }
  PrintSymbol(*picture, true);
}

void Interpreter::PrintQr(const uint8_t *data, size_t n, int version, int level, int moduleSize,
                          const uint8_t *command, size_t length) {
  std::string error;
  const auto matrix = EncodeQr(data, n, version, level, &error);
  if (!matrix) {
    log_.Skip(offset_, command, length, "QR code not printed: " + error);
    return;
  }
  // Counted and logged only after encoding succeeds.
  ++log_.Drawn().qrCodes;
  log_.Symbol("QR", Text(data, n));
  PrintSymbol(MatrixPicture(*matrix, moduleSize, moduleSize), false);
}

// Works from the settings and data stored earlier by GS ( k. Both stay in place, so the same
// symbol can be printed again.
void Interpreter::PrintPdf417(const uint8_t *command, size_t length) {
  std::string error;
  const auto matrix = EncodePdf417(reinterpret_cast<const uint8_t *>(pdf417_.data.data()), pdf417_.data.size(),
                                   pdf417_.columns, pdf417_.rows, pdf417_.errorLevel, pdf417_.truncated, &error);
  if (!matrix) {
    log_.Skip(offset_, command, length, "PDF417 not printed: " + error);
    return;
  }
  ++log_.Drawn().pdf417;
  log_.Symbol("PDF417", pdf417_.data);
  // Rows are the row height times the module width tall.
  PrintSymbol(MatrixPicture(*matrix, pdf417_.moduleWidth, pdf417_.moduleWidth * pdf417_.rowHeight), false);
}

void Interpreter::Barcode(const uint8_t *p, size_t n) {
  const int type = p[2];
  // Types 0 to 6 carry their data between the type byte and a closing 00, so the data is n - 4
  // bytes. Other types give the length in p[3], with the data from p + 4.
  if (type <= 6) {  // zero-terminated data
    PrintLinear(type, p + 3, n - 4, p, n);
  } else if (type == 97) {  // the printer's QR command: version, level, nL nH, data
    // p[5] and p[6] are skipped because the data runs to the end of the command. The module size
    // is the barcode module width.
    PrintQr(p + 7, n - 7, p[3], QrLevelFromOneBased(p[4]), barcode_.unit, p, n);
  } else if (!LinearTypeName(type)) {
    Unsupported(p, n, "barcode type");
  } else {
    PrintLinear(type, p + 4, p[3], p, n);
  }
}

// QR and PDF417 settings persist until changed or until Initialize. Settings outside their
// accepted ranges are ignored and the previous value is kept.
void Interpreter::Symbols2D(const uint8_t *p, size_t n) {
  // GS ( k pL pH cn fn [arguments]
  const uint8_t *d = p + 5;
  const size_t length = n - 5;
  if (length < 2) {
    Malformed(p, n, "two-dimensional symbol command without its function");
    return;
  }
  const uint8_t cn = d[0], fn = d[1];
  // arg is -1 when absent, so every range check below rejects it.
  const int arg = length >= 3 ? d[2] : -1;
  if (cn == 0x31) {  // QR code
    switch (fn) {
      case 0x43:
        if (arg >= 1 && arg <= 16) qr_.moduleSize = arg;
        return;
      case 0x45:
        // Only the digits '0' to '3' are accepted; they select L, M, Q and H.
        if (arg >= 48 && arg <= 51) qr_.level = arg - 48;
        return;
      case 0x50:
        if (length < 3) break;
        // The byte d[2] is not part of the stored data.
        qr_.data.assign(reinterpret_cast<const char *>(d + 3), length - 3);
        qr_.stored = true;
        return;
      case 0x51:
        if (!qr_.stored) {
          Malformed(p, n, "print QR code without stored data");
          return;
        }
        // Version 0 lets the encoder choose the version.
        PrintQr(reinterpret_cast<const uint8_t *>(qr_.data.data()), qr_.data.size(), 0, qr_.level, qr_.moduleSize,
                p, n);
        return;
      case 0x41: case 0x52:
        return;  // model selection, size report
    }
    Malformed(p, n, "unknown QR code function");
    return;
  }
  if (cn == 0x30) {  // PDF417
    switch (fn) {
      case 0x41:
        if (arg >= 0 && arg <= 30) pdf417_.columns = arg;
        return;
      case 0x42:
        if (arg == 0 || (arg >= 3 && arg <= 90)) pdf417_.rows = arg;
        return;
      case 0x43:
        if (arg >= 1 && arg <= 8) pdf417_.moduleWidth = arg;
        return;
      case 0x44:
        if (arg >= 2 && arg <= 8) pdf417_.rowHeight = arg;
        return;
      case 0x45:
        // 0x30 followed by a digit '0' to '8' sets a fixed level; 0x31 selects -1, the automatic
        // level.
        if (arg == 0x30 && length >= 4 && d[3] >= 0x30 && d[3] <= 0x38) pdf417_.errorLevel = d[3] - 0x30;
        if (arg == 0x31) pdf417_.errorLevel = -1;
        return;
      case 0x46:
        if (arg >= 0) pdf417_.truncated = arg & 1;
        return;
      case 0x50:
        if (length < 3) break;
        pdf417_.data.assign(reinterpret_cast<const char *>(d + 3), length - 3);
        pdf417_.stored = true;
        return;
      case 0x51:
        if (!pdf417_.stored) {
          Malformed(p, n, "print PDF417 without stored data");
          return;
        }
        PrintPdf417(p, n);
        return;
      case 0x52:
        return;
    }
    Malformed(p, n, "unknown PDF417 function");
    return;
  }
  Unsupported(p, n, "two-dimensional symbol type");
}

// Each code's header is 6 bytes, so the next code starts 6 + textLength bytes later.
void Interpreter::DoubleQr(const uint8_t *p, size_t n) {
  // 1F 51 count module, then per code: x (BE16), length (BE16), a, b, text;
  // a is the version (0 lets the printer choose), b the error correction.
  const int moduleSize = std::clamp<int>(p[3], 1, 16);
  const int count = p[2];
  std::vector<std::pair<int, SymbolPicture>> codes;
  int height = 0;
  size_t at = 4;
  for (int i = 0; i < count; ++i) {
    const int x = rw::Be16(p + at);
    const size_t textLength = rw::Be16(p + at + 2);
    // A version above 40 is replaced by 0, which lets the printer choose.
    const int version = p[at + 4] <= 40 ? p[at + 4] : 0;
    const int level = QrLevelFromByte(p[at + 5]);
    const uint8_t *text = p + at + 6;
    // The position advances before encoding, so a code that fails is skipped without upsetting the
    // codes after it.
    at += 6 + textLength;
    std::string error;
    const auto matrix = EncodeQr(text, textLength, version, level, &error);
    if (!matrix) {
      log_.Skip(offset_, p, n, "QR code " + std::to_string(i + 1) + " not printed: " + error);
      continue;
    }
    ++log_.Drawn().qrCodes;
    log_.Symbol("QR", Text(text, textLength));
    codes.emplace_back(x, MatrixPicture(*matrix, moduleSize, moduleSize));
    height = std::max(height, codes.back().second.barsHeight);
  }
  if (codes.empty()) return;
  if (pageMode_) {
    // In page mode each code hangs from pageV_ at its own x; pageU_ does not move.
    for (const auto &[x, picture] : codes) page_.Place(picture.dots, x, pageV_);
    pageDrawn_ = true;
    return;
  }
  // The band spans the print area and is as tall as the tallest code.
  Bitmap band(Format().areaWidth, height);
  for (const auto &[x, picture] : codes) band.Draw(picture.dots, x, 0);
  const int alignment = style_.alignment;
  // Alignment is cleared for PrintBand and restored afterwards, so the stored setting is
  // unchanged.
  style_.alignment = 0;  // the codes carry their own positions
  PrintBand(band);
  style_.alignment = alignment;
}

}  // namespace rwsim
