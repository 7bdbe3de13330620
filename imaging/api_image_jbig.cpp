// JX_Image_: JBIG coding of caller pixels and decoding of JBIG data, without
// a handle.
#include <cstring>
#include <span>

#include "imaging/jbig_codec.h"
#include "imaging/last_result.h"
#include "imaging/raster_pipeline.h"
#include "rollwise.h"
#include "base/guarded.h"
#include "base/last_error.h"

using namespace rw;

namespace {

// Inputs up to this size are kept by the length call for the bytes call;
// larger ones are encoded again rather than copied.
constexpr int64_t kMaxKeptPixelBytes = int64_t{32} << 20;

// The picture's JBIG entity at the caller's width. Rows narrower than that
// width (a bit format with a short stride) would make the encoder read past
// the caller's rows, so they are refused.
std::optional<std::vector<uint8_t>> CompressPixels(const PixelSource &source, int binarization) {
  auto image = BitImageFromPixels(source, binarization);
  if (!image) return std::nullopt;
  if (int64_t{image->width} > int64_t{image->bytesPerRow} * 8) {
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "stride is %d bytes, %d dots; the picture is %d dots wide",
                 image->bytesPerRow, image->bytesPerRow * 8, image->width);
    return std::nullopt;
  }
  return CompressBitImageToJbig(*image);
}

// The caller's pixels as far as they are read (stride x height bytes), or
// nothing when the arguments cannot name them.
std::optional<std::span<const uint8_t>> ReadPixels(const PixelSource &s) {
  if (s.pixels == nullptr || s.height <= 0 || s.stride <= 0) return std::nullopt;
  const int64_t bytes = int64_t{s.stride} * s.height;
  if (s.available < bytes || bytes > kMaxKeptPixelBytes) return std::nullopt;
  return std::span(s.pixels, size_t(bytes));
}

// The length call and then the bytes call with the same arguments cost one
// encoding: the last one on this thread is kept with its arguments (see
// last_result.h) until the bytes call has delivered it.
thread_local LastResult<std::vector<uint8_t>> lastJbig;

// use(data) with the picture's JBIG data; 0 when it cannot be made.
template <class Use>
int WithJbig(const PixelSource &source, int binarization, Use use) {
  const auto bytes = ReadPixels(source);
  const int numbers[] = {source.width, source.height, source.stride, source.format, binarization};
  if (bytes) {
    if (const auto *kept = lastJbig.Find(numbers, *bytes)) return use(*kept);
  }
  auto jbig = CompressPixels(source, binarization);
  if (!jbig) {
    SetLastErrorIfNone(ROLLWISE_E_INVALID_ARGUMENT, "the picture could not be coded as JBIG");
    return 0;
  }
  if (jbig->size() > INT32_MAX) {
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "the JBIG data would be %zu bytes, over the limit of %d", jbig->size(),
                 INT32_MAX);
    return 0;
  }
  if (!bytes) return use(*jbig);
  return use(lastJbig.Keep(numbers, *bytes, std::move(*jbig)));
}

void ReportSize(int *width, int *height, int w, int h) {
  if (width != nullptr) *width = w;
  if (height != nullptr) *height = h;
}

std::optional<BitImage> DecodeCallerJbig(const uint8_t *jbig, int jbig_size, bool keepBits) {
  if (jbig == nullptr) {
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "jbig is null");
    return std::nullopt;
  }
  if (jbig_size <= 0) {
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "jbig_size is %d; it must be at least 1", jbig_size);
    return std::nullopt;
  }
  return DecodeJbig(std::span(jbig, size_t(jbig_size)), keepBits);
}

}  // namespace

int JX_Image_GetCompressToJBIGDataLength(const uint8_t *pixels, int pixels_size, int width, int height, int stride,
                                         int format, int binarization) {
  return Guarded(0, [&] {
    const PixelSource source{pixels, pixels_size, width, height, stride, format};
    return WithJbig(source, binarization, [](const std::vector<uint8_t> &jbig) { return static_cast<int>(jbig.size()); });
  });
}

int JX_Image_GetCompressToJBIGDataBytes(const uint8_t *pixels, int pixels_size, int width, int height, int stride,
                                        int format, int binarization, uint8_t *out, int out_size) {
  return Guarded(0, [&] {
    if (out == nullptr) {
      SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "out is null");
      return 0;
    }
    if (out_size <= 0) {
      SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "out_size is %d; it must be at least 1", out_size);
      return 0;
    }
    const PixelSource source{pixels, pixels_size, width, height, stride, format};
    return WithJbig(source, binarization, [&](const std::vector<uint8_t> &jbig) {
      if (jbig.size() > size_t(out_size)) {
        SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "out_size is %d bytes; the JBIG data is %zu", out_size, jbig.size());
        return 0;
      }
      std::memcpy(out, jbig.data(), jbig.size());
      const int length = static_cast<int>(jbig.size());
      lastJbig.Forget();  // the pair is complete: give the copied pixels back
      return length;
    });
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
    if (pixels == nullptr) {
      SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "pixels is null");
      return 0;
    }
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
