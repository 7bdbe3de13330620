// The printer's command interpreter. Step() looks at the start of the
// unread bytes and either executes one whole command (or character) or says
// how many bytes it needs before it can; it never acts on half a command,
// so the stream may arrive in chunks of any size.
//
// The interpreter keeps the printer's state: character style, barcode and
// symbol settings, the standard-mode paper, the page of page mode and the
// open label page. The families of commands are spread over one file each
// (interpreter_*.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sim/render/bitmap.h"
#include "sim/render/glyphs.h"
#include "sim/render/jbig_decoder.h"
#include "sim/render/job_log.h"
#include "sim/render/page_canvas.h"
#include "sim/render/print_engine.h"
#include "sim/render/receipt_paper.h"
#include "sim/render/symbols.h"
#include "sim/render/text_decoder.h"

namespace rwsim {

class Interpreter {
 public:
  Interpreter(EngineOptions options, std::function<void(const std::string &)> onJob);
  static std::vector<int> DefaultTabs();

  struct StepResult {
    size_t used = 0;  // bytes taken; 0 when more are needed
    size_t need = 0;  // total bytes the command needs when used is 0
  };
  // `atEnd`: no more bytes will come, so a cut multi-byte character is
  // taken as it is.
  StepResult Step(const uint8_t *p, size_t n, bool atEnd);
  // The stream ended inside a command.
  void Truncated(const uint8_t *p, size_t n);
  // End of stream: prints the line buffer and hands out what is left.
  void Finish();

 private:
  // Character style of standard and page mode.
  struct Style {
    bool fontB = false;
    bool bold = false;
    bool reverse = false;
    bool upsideDown = false;
    bool rotated = false;  // ESC V: 90 degrees clockwise
    int underline = 0;     // dots, single-byte characters
    int kanjiUnderline = 0;
    int scaleW = 1, scaleH = 1;
    int asciiRight = 0, kanjiLeft = 0, kanjiRight = 0;
    int lineSpacing = 32;
    int alignment = 0;
    bool kanjiMode = true;
    int codeTable = 0;
  };
  struct BarcodeSettings {
    int unit = 2;
    int height = 60;
    int hriPosition = 2;  // 0 none, 1 above, 2 below, 3 both
    int hriFont = 0;      // 0 font A (24-dot line), 1 font B (18-dot line)
  };
  struct QrSettings {
    int moduleSize = 3;
    int level = 0;  // 0 L .. 3 H
    std::string data;
    bool stored = false;
  };
  struct Pdf417Settings {
    int columns = 0, rows = 0;
    int moduleWidth = 3, rowHeight = 3;
    int errorLevel = -1;
    bool truncated = false;
    std::string data;
    bool stored = false;
  };
  struct StoredGraphic {
    bool present = false;
    PackedImage image;
    int scaleX = 1, scaleY = 1;
  };
  struct LabelPage {
    bool open = false;
    Bitmap canvas;
    int originX = 0, originY = 0;
    int turns = 0;
  };
  // A symbol picture whose bars (or modules) begin `originX` dots in, and
  // whose bars begin `barsTop` rows down (readable text may stand above
  // and overhang at the sides).
  struct SymbolPicture {
    Bitmap dots;
    int originX = 0;
    int barsTop = 0;
    int barsWidth = 0;
    int barsHeight = 0;
  };

  // Page mode's first baseline: a 24-dot cell standing on it starts at the
  // top of the area.
  static constexpr int kFirstBaseline = 21;

  static StepResult Done(size_t n) { return {n, 0}; }
  static StepResult More(size_t need) { return {0, need}; }
  // A command that begins with one of the command table's introducers.
  StepResult Command(const uint8_t *p, size_t n);
  void Unsupported(const uint8_t *p, size_t n, const char *what);
  void Malformed(const uint8_t *p, size_t n, const std::string &why);
  void Record(std::string_view what, std::string_view fields = {});

  // Families (one file each); each gets one whole command, `n` bytes long
  // as the command table measured it.
  StepResult Character(const uint8_t *p, size_t n, bool atEnd);
  void Esc(const uint8_t *p, size_t n);
  void Fs(const uint8_t *p, size_t n);
  void Gs(const uint8_t *p, size_t n);
  void GsParen(const uint8_t *p, size_t n);
  void Barcode(const uint8_t *p, size_t n);
  void Dle(const uint8_t *p, size_t n);
  void Dc2(const uint8_t *p, size_t n);
  void Vendor(const uint8_t *p, size_t n);
  void VendorFrame(const uint8_t *p, size_t n);
  void Label(const uint8_t *p, size_t n, size_t header);

  // Text.
  void PrintCharacter(char32_t cp, bool fullWidth);
  Bitmap CharacterItem(char32_t cp, bool fullWidth, bool pageMode);
  void LineFeed();
  void Tab();
  void FeedDots(int dots);
  void FeedLines(int lines);
  LineFormat Format() const;
  void PrintPendingLine();
  void Initialize();

  // Standard mode bands and paper.
  void PrintBand(const Bitmap &picture);
  void MakeRoom(int rows);
  void Cut(const char *how, int feed);
  void EmitReceipt(const char *end);

  // Graphics.
  void DrawPacked(const uint8_t *bits, int bytesPerRow, int widthDots, int rows, int sx, int sy);
  void RasterBlock(const uint8_t *p, size_t n);
  void RunLengthRow(const uint8_t *p, size_t n);
  void JbigBlock(const uint8_t *p, size_t n);
  void BitImage(const uint8_t *p, size_t n);
  void Graphics(const uint8_t *p, size_t n, size_t header);
  void HorizontalLines(const uint8_t *p, size_t n);

  // Symbols.
  std::optional<SymbolPicture> LinearPicture(int type, const uint8_t *data, size_t n, int unit, int height);
  SymbolPicture MatrixPicture(const ModuleMatrix &m, int moduleW, int moduleH) const;
  void PrintSymbol(const SymbolPicture &picture, bool bottomOnBaseline);
  void PrintLinear(int type, const uint8_t *data, size_t n, const uint8_t *command, size_t length);
  void PrintQr(const uint8_t *data, size_t n, int version, int level, int moduleSize,
               const uint8_t *command, size_t length);
  void PrintPdf417(const uint8_t *command, size_t length);
  void DoubleQr(const uint8_t *p, size_t n);
  void Symbols2D(const uint8_t *p, size_t n);
  Bitmap TextPicture(std::string_view text, int cellW, int cellH);

  // Page mode.
  void EnterPageMode();
  void LeavePageMode(bool discard);
  void PrintPage(const char *end);
  void PageRectangle(const uint8_t *p, size_t n);
  int PageTextTop(int cellHeight) const;

  // Label language.
  void LabelPageBegin(const uint8_t *p);
  void LabelPagePrint(int copies);
  bool LabelPageReady(const uint8_t *p, size_t n);
  void LabelPlace(const Bitmap &item, int x, int y, int turns);
  void LabelText(const uint8_t *p, size_t header, size_t n);
  void LabelBarcode(const uint8_t *p, size_t header, size_t n);
  void LabelQr(const uint8_t *p, size_t header, size_t n);
  void LabelPdf417(const uint8_t *p, size_t header, size_t n);
  void LabelShape(const uint8_t *p, size_t n);
  void LabelImage(const uint8_t *p, size_t n, size_t header);
  void LabelWithText(const uint8_t *p, size_t n, size_t header);

  // Settings and records.
  void HardwareSettings(const uint8_t *p, size_t n);
  void WifiSettings(const uint8_t *p, size_t n);
  void BlackMarkPosition(const uint8_t *p, size_t n);

  // Emits a picture (or, with an empty picture, only the log) as a job.
  void Emit(const char *kind, const Bitmap *picture, std::string extra);

  EngineOptions options_;
  std::function<void(const std::string &)> onJob_;
  GlyphSource glyphs_;
  TextDecoder decoder_;
  JobLog log_;
  uint64_t offset_ = 0;  // stream offset of the command being executed
  int jobs_ = 0;
  int maxReceiptRows_;

  Style style_;
  MultiByteEncoding encoding_ = MultiByteEncoding::kAuto;
  BarcodeSettings barcode_;
  QrSettings qr_;
  Pdf417Settings pdf417_;
  StoredGraphic graphic_;
  int leftMargin_ = 0;
  int areaWidth_;
  std::vector<int> tabs_ = DefaultTabs();  // in character widths
  ReceiptPaper paper_;

  bool pageMode_ = false;
  PageCanvas page_;
  int pageDirection_ = 0;
  int pageU_ = 0, pageV_ = 0;
  bool pageDrawn_ = false;

  LabelPage label_;
  std::string lastSymbolError_;
};

}  // namespace rwsim
