// Random texts, symbologies, unit widths and heights for both barcode
// functions. Besides the sanitizers' findings it stops on any disagreement
// between the width function and the picture, a write outside the picture,
// or a pixel in neither colour.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "rollwise.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 3) return 0;
  // Mostly real symbologies, sometimes the gaps and values outside.
  const int symbology = data[0] < 240 ? data[0] % 30 : static_cast<int8_t>(data[0]) * 1000;
  const int unit = data[1] % 8 == 0 ? data[1] : data[1] % 4;  // 0-3 mostly, large or 0 at times
  const int height = data[2] % 16;
  std::string text(reinterpret_cast<const char *>(data + 3), size - 3);
  text = text.c_str();  // the functions take a NUL-terminated text

  const int width = JX_Barcode_GetBarcodeWidth(symbology, unit, text.c_str());
  if (width < 0) abort();

  constexpr uint32_t kCanary = 0xA5A5A5A5u, kBg = 0x01020304u, kFg = 0xF0E0D0C0u;
  const size_t pixels = width > 0 ? size_t(width) * (height > 0 ? height : 1) : 1;
  std::vector<uint32_t> buffer(pixels + 4, kCanary);
  int w = -1, h = -1;
  const int ok = JX_Barcode_GetBarcodeRGBAData(symbology, unit, height, kBg, kFg, text.c_str(), buffer.data(),
                                               static_cast<int>(pixels * 4), &w, &h);
  if (ok) {
    if (w != width || h != height) abort();
    for (size_t i = 0; i < pixels; ++i)
      if (buffer[i] != kBg && buffer[i] != kFg) abort();
  } else {
    if (w != -1 || h != -1) abort();
    if (width > 0 && height > 0) abort();  // the buffer was large enough
  }
  for (size_t i = pixels; i < buffer.size(); ++i)
    if (buffer[i] != kCanary) abort();

  // One byte short must always fail and write nothing.
  if (width > 0 && height > 0) {
    std::vector<uint32_t> small(pixels, kCanary);
    if (JX_Barcode_GetBarcodeRGBAData(symbology, unit, height, kBg, kFg, text.c_str(), small.data(),
                                      static_cast<int>(pixels * 4 - 1), &w, &h))
      abort();
    for (uint32_t p : small)
      if (p != kCanary) abort();
  }
  return 0;
}
