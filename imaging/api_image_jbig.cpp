// JX_Image_: JBIG coding of caller pixels and decoding of JBIG data, without
// a handle.
#include <cstring>
#include <span>

#include "imaging/jbig_codec.h"
#include "imaging/raster_pipeline.h"
#include "rollwise.h"
#include "base/guarded.h"

using namespace rw;

namespace {

// The picture's JBIG entity at the caller's width. Rows narrower than that
// width (a bit format with a short stride) would make the encoder read past
// the caller's rows, so they are refused.
std::optional<std::vector<uint8_t>> CompressPixels(const uint8_t *pixels, int pixels_size, int width, int height,
                                                   int stride, int format, int binarization) {
  auto image = BitImageFromPixels(PixelSource{pixels, pixels_size, width, height, stride, format}, binarization);
  if (!image) return std::nullopt;
  return CompressBitImageToJbig(*image);
}

void ReportSize(int *width, int *height, int w, int h) {
  if (width != nullptr) *width = w;
  if (height != nullptr) *height = h;
}

std::optional<BitImage> DecodeCallerJbig(const uint8_t *jbig, int jbig_size, bool keepBits) {
  if (jbig == nullptr || jbig_size <= 0) return std::nullopt;
  return DecodeJbig(std::span(jbig, size_t(jbig_size)), keepBits);
}

}  // namespace

int JX_Image_GetCompressToJBIGDataLength(const uint8_t *pixels, int pixels_size, int width, int height, int stride,
                                         int format, int binarization) {
  return Guarded(0, [&] {
    const auto jbig = CompressPixels(pixels, pixels_size, width, height, stride, format, binarization);
    return jbig && jbig->size() <= INT32_MAX ? static_cast<int>(jbig->size()) : 0;
  });
}

int JX_Image_GetCompressToJBIGDataBytes(const uint8_t *pixels, int pixels_size, int width, int height, int stride,
                                        int format, int binarization, uint8_t *out, int out_size) {
  return Guarded(0, [&] {
    if (out == nullptr || out_size <= 0) return 0;
    const auto jbig = CompressPixels(pixels, pixels_size, width, height, stride, format, binarization);
    if (!jbig || jbig->size() > size_t(out_size)) return 0;
    std::memcpy(out, jbig->data(), jbig->size());
    return static_cast<int>(jbig->size());
  });
}

int JX_Image_DecodeImageSizeFromJBIGData(const uint8_t *jbig, int jbig_size, int *width, int *height) {
  ReportSize(width, height, 0, 0);
  return Guarded(0, [&] {
    const auto image = DecodeCallerJbig(jbig, jbig_size, false);
    if (!image) return 0;
    ReportSize(width, height, image->width, image->height);
    return 1;
  });
}

int JX_Image_DecodeRGBAImageFromJBIGData(const uint8_t *jbig, int jbig_size, uint32_t colour0, uint32_t colour1,
                                         uint32_t *pixels, int *width, int *height) {
  ReportSize(width, height, 0, 0);
  return Guarded(0, [&] {
    if (pixels == nullptr) return 0;
    const auto image = DecodeCallerJbig(jbig, jbig_size, true);
    if (!image) return 0;
    for (int y = 0; y < image->height; ++y) {
      const uint8_t *row = image->Row(y);
      uint32_t *out = pixels + size_t(y) * size_t(image->width);
      for (int x = 0; x < image->width; ++x) out[x] = (row[x / 8] >> (7 - x % 8)) & 1 ? colour1 : colour0;
    }
    ReportSize(width, height, image->width, image->height);
    return 1;
  });
}
