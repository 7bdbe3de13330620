// The size-then-fill pairs as callers use them: JX_Qrcode_GetQrcodeWidth
// then JX_Qrcode_GetQrcodeRGBAData, and JX_Image_GetCompressToJBIGDataLength
// then ...Bytes, side by side with doing the work once: one libqrencode
// encode, or the same ordered dither loop and one T.85 encode. Every run
// works on data it has not seen before, as a caller printing a stream of
// different codes or pictures does.
extern "C" {
#include <jbig85.h>
}
#include <qrencode.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/side_by_side.h"
#include "imaging/binarization.h"
#include "rollwise.h"

namespace {

bool ComparePair(size_t bytes) {
  // A run number in the text's last characters makes every text new.
  std::string text(bytes, 'x');
  for (size_t i = 0; i < bytes; ++i) text[i] = char('!' + (i * 37) % 90);
  unsigned ours = 0, floor = 0;
  auto stamp = [&](unsigned n) {
    std::string t = text;
    for (int i = 0; i < 6; ++i, n /= 10) t[bytes - 1 - i] = char('0' + n % 10);
    return t;
  };
  std::vector<uint32_t> pixels(177 * 177);
  const auto c = bench::CompareCpu(
      [&] {
        const std::string t = stamp(ours++);
        const int width = JX_Qrcode_GetQrcodeWidth(t.c_str(), 0, 1);
        int w = 0, h = 0;
        if (width <= 0 || !JX_Qrcode_GetQrcodeRGBAData(t.c_str(), 0, 1, 0xFFFFFFFFu, 0xFF000000u, pixels.data(),
                                                        int(pixels.size() * 4), &w, &h)) {
          std::fprintf(stderr, "QR pair failed\n");
          std::exit(2);
        }
      },
      [&] {
        const std::string t = stamp(floor++);
        QRcode *symbol = QRcode_encodeString8bit(t.c_str(), 0, QR_ECLEVEL_M);
        if (!symbol) std::exit(2);
        QRcode_free(symbol);
      });
  const std::string what = "QR of " + std::to_string(bytes) + " bytes, level M, width then RGBA:";
  return bench::Report(what.c_str(), "one libqrencode encode:", c, 0.9);
}

constexpr int kJbigWidth = 576;
constexpr int kJbigHeight = 2000;

// The floor's binarization: the pipeline's ordered dither as a plain loop.
void Dither(const std::vector<uint8_t> &grey, std::vector<uint8_t> &bits) {
  const int rowBytes = (kJbigWidth + 7) / 8;
  std::fill(bits.begin(), bits.end(), 0);
  for (int y = 0; y < kJbigHeight; ++y) {
    const uint8_t *m = rw::kDitherMatrix.data() + (y % 16) * 16;
    for (int x = 0; x < kJbigWidth; ++x) {
      if (grey[size_t(y) * kJbigWidth + x] <= m[x % 16]) bits[size_t(y) * rowBytes + x / 8] |= uint8_t(0x80 >> x % 8);
    }
  }
}

void EncodeT85(std::vector<uint8_t> &bits, std::vector<uint8_t> &out) {
  const int rowBytes = (kJbigWidth + 7) / 8;
  out.clear();
  jbg85_enc_state s;
  jbg85_enc_init(&s, kJbigWidth, kJbigHeight,
                 [](unsigned char *start, size_t len, void *file) {
                   auto *o = static_cast<std::vector<uint8_t> *>(file);
                   o->insert(o->end(), start, start + len);
                 },
                 &out);
  jbg85_enc_options(&s, 0, 0, -1);
  std::vector<uint8_t> white(rowBytes, 0);
  for (int y = 0; y < kJbigHeight; ++y) {
    uint8_t *line = bits.data() + size_t(y) * rowBytes;
    jbg85_enc_lineout(&s, line, y >= 1 ? line - rowBytes : white.data(), y >= 2 ? line - 2 * rowBytes : white.data());
  }
}

bool CompareJbigPair() {
  // A receipt-like grey picture: bands of text-like strokes on white.
  std::vector<uint8_t> grey(size_t(kJbigWidth) * kJbigHeight);
  for (int y = 0; y < kJbigHeight; ++y) {
    for (int x = 0; x < kJbigWidth; ++x) {
      const bool stroke = (y / 24) % 3 != 2 && ((x * 7 + y * 3) % 29 < 9 || (x / 5 + y / 4) % 11 == 0);
      grey[size_t(y) * kJbigWidth + x] = stroke ? uint8_t(30 + x % 60) : uint8_t(230 + y % 25);
    }
  }
  // Each run changes one pixel, so that no run repeats the last one's input.
  unsigned ours = 0, floor = 0;
  auto touch = [&](unsigned n) { grey[(n * 7919u) % grey.size()] ^= 0x80; };
  std::vector<uint8_t> out, bits(size_t(kJbigWidth + 7) / 8 * kJbigHeight), plain;
  const auto c = bench::CompareCpu(
      [&] {
        touch(ours++);
        const int n = JX_Image_GetCompressToJBIGDataLength(grey.data(), int(grey.size()), kJbigWidth, kJbigHeight,
                                                           kJbigWidth, 3, 0);
        out.resize(size_t(n > 0 ? n : 0));
        if (n <= 0 || JX_Image_GetCompressToJBIGDataBytes(grey.data(), int(grey.size()), kJbigWidth, kJbigHeight,
                                                          kJbigWidth, 3, 0, out.data(), n) != n) {
          std::fprintf(stderr, "JBIG pair failed\n");
          std::exit(2);
        }
      },
      [&] {
        touch(floor++);
        Dither(grey, bits);
        EncodeT85(bits, plain);
      });
  return bench::Report("JBIG of 576x2000 grey, dither, length then bytes:", "dither loop + one T.85:", c, 0.9);
}

}  // namespace

int main() {
  std::printf("Size-then-fill pairs against doing the work once; CPU ms per pair, medians\n");
  bool met = ComparePair(50);
  met = ComparePair(500) && met;
  met = CompareJbigPair() && met;
  return met ? 0 : 1;
}
