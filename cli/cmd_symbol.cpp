// rollwise barcode and rollwise qr: a symbol drawn by the SDK's software
// encoders into a PNG file, with its quiet zone; no printer needed.
#include <rollwise.h>

#include <map>
#include <memory>

#include "cli/commands.h"
#include "cli/failure.h"
#include "cli/png_file.h"

namespace rwcli {
namespace {

// Filled by CLI11 from one subcommand's options before its callback runs. barcode reads symbology
// and qr reads level; both read module, quiet, data and out. A quiet of -1 becomes 10 modules for
// a barcode and 4 for a QR code.
struct SymbolOptions {
  std::string data;
  std::string out;
  std::string symbology = "code128";
  std::string level = "m";
  int module = 2;
  int height = 80;
  int quiet = -1;  // modules of white around the symbol; -1: the symbology's usual
};

// Keys are the names -t accepts. std::map keeps them sorted, so the list built from it for
// CLI::IsMember comes out in alphabetical order, and at() in RunBarcode only meets names that
// check has passed.
const std::map<std::string, int> kSymbologies = {{"upca", ROLLWISE_BARCODE_UPC_A},
                                                 {"upce", ROLLWISE_BARCODE_UPC_E},
                                                 {"ean13", ROLLWISE_BARCODE_EAN13},
                                                 {"ean8", ROLLWISE_BARCODE_EAN8},
                                                 {"code39", ROLLWISE_BARCODE_CODE39},
                                                 {"itf", ROLLWISE_BARCODE_ITF},
                                                 {"codabar", ROLLWISE_BARCODE_CODABAR},
                                                 {"code93", ROLLWISE_BARCODE_CODE93},
                                                 {"code128", ROLLWISE_BARCODE_CODE128},
                                                 {"code11", ROLLWISE_BARCODE_CODE11},
                                                 {"msi", ROLLWISE_BARCODE_MSI},
                                                 {"itf14", ROLLWISE_BARCODE_ITF14},
                                                 {"gs1-128", ROLLWISE_BARCODE_CODE128_FNC1}};

// Puts the symbol's pixels (light 0, dark 1) on a white field `margin` dots
// wide on every side and writes it.
void Save(const std::string &path, const std::vector<uint32_t> &pixels, int w, int h, int margin) {
  // For a 200 x 80 symbol and a margin of 20 dots, the file is 240 x 120.
  const int width = w + 2 * margin, height = h + 2 * margin;
  // Every pixel starts white, so the margin needs no drawing; only the symbol's own area is copied
  // in, and any nonzero source pixel counts as dark.
  std::vector<bool> black(size_t(width) * size_t(height), false);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      black[size_t(y + margin) * size_t(width) + size_t(x + margin)] = pixels[size_t(y) * size_t(w) + size_t(x)] != 0;
  WritePng(path, black, width, height);
}

// The width is asked for first so the pixel buffer can be sized before the encoder draws into it;
// either call failing ends the command with kExitInput and the library's reason.
void RunBarcode(const SymbolOptions &o, const Globals &globals) {
  const int symbology = kSymbologies.at(o.symbology);
  const int width = JX_Barcode_GetBarcodeWidth(symbology, o.module, o.data.c_str());
  if (width <= 0)
    throw Failure(kExitInput, o.symbology + " cannot code '" + o.data + "': " + rollwise_last_error_message());
  // One 32-bit pixel per dot; the size handed to the encoder is in bytes, hence the times four.
  std::vector<uint32_t> pixels(size_t(width) * size_t(o.height));
  int w = 0, h = 0;
  if (!JX_Barcode_GetBarcodeRGBAData(symbology, o.module, o.height, 0, 1, o.data.c_str(), pixels.data(),
                                     int(pixels.size() * 4), &w, &h))
    throw Failure(kExitInput, o.symbology + " cannot code '" + o.data + "': " + rollwise_last_error_message());
  // With the default quiet and module 2 this is 10 * 2 = 20 dots on each side.
  const int margin = (o.quiet < 0 ? 10 : o.quiet) * o.module;
  Save(o.out, pixels, w, h, margin);
  // The reported size includes the quiet zone on both sides.
  Emit(globals, {{"file", o.out}, {"symbology", o.symbology}, {"width", w + 2 * margin}, {"height", h + 2 * margin}},
       "wrote " + o.out + " (" + o.symbology + ", " + std::to_string(w + 2 * margin) + " x " +
           std::to_string(h + 2 * margin) + " dots)");
}

// The encoder draws one pixel per module; the cells are then enlarged to module dots each and
// framed by the quiet zone.
void RunQr(const SymbolOptions &o, const Globals &globals) {
  const std::map<std::string, int> levels = {{"l", ROLLWISE_QRCODE_LEVEL_L},
                                             {"m", ROLLWISE_QRCODE_LEVEL_M},
                                             {"q", ROLLWISE_QRCODE_LEVEL_Q},
                                             {"h", ROLLWISE_QRCODE_LEVEL_H}};
  // The keys match the --level check, so at() finds every value that reaches here.
  const int level = levels.at(o.level);
  // Size in modules per side, with the QR version chosen by the encoder for the text and level.
  const int modules = JX_Qrcode_GetQrcodeWidth(o.data.c_str(), ROLLWISE_QR_VERSION_AUTO, level);
  if (modules <= 0)
    throw Failure(kExitInput, "cannot make a QR code of that text: " + std::string(rollwise_last_error_message()));
  std::vector<uint32_t> cells(size_t(modules) * size_t(modules));
  int w = 0, h = 0;
  if (!JX_Qrcode_GetQrcodeRGBAData(o.data.c_str(), ROLLWISE_QR_VERSION_AUTO, level, 0, 1, cells.data(),
                                   int(cells.size() * 4), &w, &h))
    throw Failure(kExitInput, "cannot make a QR code of that text: " + std::string(rollwise_last_error_message()));
  // One pixel per module from the encoder, scaled up here.
  const int m = o.module;
  // For a 21-module code at module 4 this is 84 x 84 pixels.
  std::vector<uint32_t> pixels(size_t(w * m) * size_t(h * m));
  // Each output pixel takes the cell its coordinates fall in: with m = 4, x from 0 to 3 reads cell
  // 0 and x = 4 reads cell 1.
  for (int y = 0; y < h * m; ++y)
    for (int x = 0; x < w * m; ++x)
      pixels[size_t(y) * size_t(w * m) + size_t(x)] = cells[size_t(y / m) * size_t(w) + size_t(x / m)];
  // With the default 4 modules and module 4 the margin is 16 dots, so an 84-dot code is written
  // 116 dots square.
  const int margin = (o.quiet < 0 ? 4 : o.quiet) * m;
  Save(o.out, pixels, w * m, h * m, margin);
  // Only the width is reported, and the text uses w for both sides, since the code is square.
  Emit(globals, {{"file", o.out}, {"modules", w}, {"width", w * m + 2 * margin}},
       "wrote " + o.out + " (QR code of " + std::to_string(w) + " x " + std::to_string(w) + " modules, " +
           std::to_string(w * m + 2 * margin) + " dots square)");
}

}  // namespace

// Each subcommand gets its own options object, held by a shared_ptr that its callback captures, so
// the bound fields outlive this function; globals is captured by reference and must outlive the
// app.
void AddSymbolCommands(CLI::App &app, const Globals &globals) {
  auto b = std::make_shared<SymbolOptions>();
  CLI::App *barcode = app.add_subcommand("barcode", "Draw a barcode into a PNG file");
  barcode->add_option("data", b->data, "What the barcode holds")->required();
  barcode->add_option("-o,--out", b->out, "The PNG file to write")->required();
  std::vector<std::string> names;
  // Structured bindings over the map give the names in sorted order.
  for (const auto &[name, value] : kSymbologies) names.push_back(name);
  barcode->add_option("-t,--type", b->symbology, "Symbology")->check(CLI::IsMember(names));
  barcode->add_option("--module", b->module, "Width of the narrowest bar in dots")->check(CLI::Range(1, 10));
  barcode->add_option("--height", b->height, "Height of the bars in dots")->check(CLI::Range(1, 2000));
  // Left unset, quiet stays -1 and the run function picks the symbology's default.
  barcode->add_option("--quiet", b->quiet, "Quiet zone in modules (default 10)")->check(CLI::Range(0, 100));
  barcode->callback([b, &globals] { RunBarcode(*b, globals); });

  auto q = std::make_shared<SymbolOptions>();
  // Set before the option is bound, so 4 stays the default when --module is not given.
  q->module = 4;
  CLI::App *qr = app.add_subcommand("qr", "Draw a QR code into a PNG file");
  qr->add_option("data", q->data, "What the QR code holds")->required();
  qr->add_option("-o,--out", q->out, "The PNG file to write")->required();
  qr->add_option("--level", q->level, "Error correction: l, m, q or h")->check(CLI::IsMember({"l", "m", "q", "h"}));
  qr->add_option("--module", q->module, "Size of a module in dots")->check(CLI::Range(1, 64));
  qr->add_option("--quiet", q->quiet, "Quiet zone in modules (default 4)")->check(CLI::Range(0, 100));
  qr->callback([q, &globals] { RunQr(*q, globals); });
}

}  // namespace rwcli
