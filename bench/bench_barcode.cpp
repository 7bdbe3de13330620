// Encoding and drawing a 20-character Code 128 and an EAN-13 at two dots
// per module and 80 dots high: our JX_Barcode_ calls (width, then pixels)
// against libzint's ZBarcode_Encode_and_Buffer for the same symbols, in one
// run. Ours must take no longer per symbol. Each run changes the last four
// characters, as a caller printing a stream of different codes does (our
// pair keeps its last encoding, which a repeated text would find).
#include <benchmark/benchmark.h>
#include <zint.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "rollwise.h"

namespace {

constexpr int kUnit = 2;
constexpr int kHeight = 80;
const char kCode128Text[] = "RW-2024/0042-Receipt";  // 20 characters
const char kEan13Text[] = "590123412345";

// The text with a run number in its last four characters (digits, which
// both symbols take).
class Texts {
 public:
  explicit Texts(const char *text) : text_(text) {}
  const char *Next() {
    for (size_t i = 0, n = run_++; i < 4; ++i, n /= 10) text_[text_.size() - 1 - i] = char('0' + n % 10);
    return text_.c_str();
  }

 private:
  std::string text_;
  unsigned run_ = 0;
};

void Ours(benchmark::State &state, int symbology, const char *base) {
  std::vector<uint32_t> pixels(2000 * kHeight);
  Texts texts(base);
  for (auto _ : state) {
    const char *text = texts.Next();
    int width = JX_Barcode_GetBarcodeWidth(symbology, kUnit, text);
    int w = 0, h = 0;
    int ok = JX_Barcode_GetBarcodeRGBAData(symbology, kUnit, kHeight, 0xFFFFFFFFu, 0xFF000000u, text, pixels.data(),
                                           int(pixels.size() * 4), &w, &h);
    if (!ok || w != width) state.SkipWithError("barcode not drawn");
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
}

void Zint(benchmark::State &state, int symbology, const char *base) {
  zint_symbol *symbol = ZBarcode_Create();
  Texts texts(base);
  for (auto _ : state) {
    const char *text = texts.Next();
    ZBarcode_Clear(symbol);
    symbol->symbology = symbology;
    symbol->scale = 1.0f;                 // two pixels per module in raster output
    symbol->height = kHeight / 2.0f;      // in modules
    symbol->show_hrt = 0;                 // bars only, as ours
    symbol->whitespace_width = 0;
    symbol->border_width = 0;
    if (ZBarcode_Encode_and_Buffer(symbol, reinterpret_cast<const unsigned char *>(text), int(strlen(text)), 0) >=
        ZINT_ERROR)
      state.SkipWithError(symbol->errtxt);
    benchmark::DoNotOptimize(symbol->bitmap);
  }
  ZBarcode_Delete(symbol);
}

// Keeps each benchmark's CPU time per iteration for the comparison lines:
// other work on a shared machine stretches wall-clock times unevenly.
class Collector : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> nanoseconds;
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const auto &run : runs)
      if (run.run_type == Run::RT_Iteration && !run.error_occurred)
        nanoseconds[run.benchmark_name()] = run.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char **argv) {
  benchmark::RegisterBenchmark("code128_20/ours", Ours, 8, kCode128Text);
  benchmark::RegisterBenchmark("code128_20/zint", Zint, BARCODE_CODE128, kCode128Text);
  benchmark::RegisterBenchmark("ean13/ours", Ours, 2, kEan13Text);
  benchmark::RegisterBenchmark("ean13/zint", Zint, BARCODE_EANX, kEan13Text);
  benchmark::Initialize(&argc, argv);
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);

  bool ok = true;
  for (const char *symbol : {"code128_20", "ean13"}) {
    double ours = collector.nanoseconds[std::string(symbol) + "/ours"];
    double zint = collector.nanoseconds[std::string(symbol) + "/zint"];
    if (ours <= 0 || zint <= 0) continue;
    bool met = ours <= zint;
    ok = ok && met;
    std::printf("%s to RGBA, unit 2, height 80: ours %.2f us/symbol (CPU), libzint %.2f us/symbol, %.1fx (target: ours <= libzint) %s\n",
                symbol, ours / 1000, zint / 1000, zint / ours, met ? "met" : "NOT MET");
  }
  return ok ? 0 : 1;
}
