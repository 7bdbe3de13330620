#include "imaging/raster_pipeline.h"

#include "imaging/bicubic_scaler.h"
#include "imaging/bmp_reader.h"
#include "imaging/image_decoder.h"

namespace rw {
namespace {

bool KnownMethod(int method) { return method == kOrderedDither || method == kMeanThreshold || method == kErrorDiffusion; }

// The picture at `size`: used as it is when it already has that size, else
// scaled first.
std::optional<BitImage> BitImageFromRgb(const RgbImage &decoded, const PrintSize &size, int method) {
  if (!ImageSizeAllowed(size.width, size.height)) return std::nullopt;
  const bool asItIs = decoded.width == size.width && decoded.height == size.height;
  const std::vector<uint8_t> grey =
      asItIs ? GreyFromRgb(decoded) : GreyFromRgb(ScaleBicubic(decoded, size.width, size.height));
  return Binarize(GreyView{grey.data(), size.width, size.height, size_t(size.width)}, method);
}

uint8_t Reversed(uint8_t b) {
  b = static_cast<uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = static_cast<uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return static_cast<uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

// The decoding order of encoded pictures, shared by the fixed-size and the
// settled-size paths: `plan` gives the printed size from the picture's.
std::optional<BitImage> DecodeAndConvert(std::span<const uint8_t> data, int method, const SizePlan &plan) {
  if (data.empty()) return std::nullopt;
  if (auto bmp = ReadBmp(data)) {
    if (const auto size = plan(bmp->image.width, bmp->image.height)) {
      if (auto bits = BitImageFromRgb(bmp->image, *size, method)) return bits;
    }
  }
  const auto decoded = DecodeWithGeneralDecoder(data, plan);
  if (!decoded) return std::nullopt;
  return BitImageFromRgb(decoded->rgb, decoded->target, method);
}

}  // namespace

std::optional<BitImage> BitImageFromEncodedImage(std::span<const uint8_t> data, int width, int height, int method) {
  if (!KnownMethod(method) || !ImageSizeAllowed(width, height)) return std::nullopt;
  return DecodeAndConvert(data, method, [&](int, int) { return std::optional(PrintSize{width, height}); });
}

std::optional<BitImage> BitImageFromPixels(const PixelSource &s, int method) {
  if (s.pixels == nullptr || s.width <= 0 || s.height <= 0 || s.stride <= 0) return std::nullopt;
  if (!ImageSizeAllowed(s.width, s.height)) return std::nullopt;
  const int64_t bytes = int64_t{s.stride} * s.height;
  if (s.available < bytes) return std::nullopt;

  if (s.format == kPixelBitsMsbFirst || s.format == kPixelBitsLsbFirst) {
    if (bytes > kMaxImagePixels) return std::nullopt;
    BitImage out;
    out.width = s.width;
    out.height = s.height;
    out.bytesPerRow = s.stride;
    out.bits.assign(s.pixels, s.pixels + bytes);
    if (s.format == kPixelBitsLsbFirst) {
      for (uint8_t &b : out.bits) b = Reversed(b);
    }
    return out;
  }

  const int pixelBytes = BytesPerPixel(s.format);
  if (pixelBytes == 0 || !KnownMethod(method)) return std::nullopt;
  if (int64_t{s.stride} < int64_t{s.width} * pixelBytes) return std::nullopt;
  if (s.format == kPixelGrey8) {
    return Binarize(GreyView{s.pixels, s.width, s.height, size_t(s.stride)}, method);
  }
  const std::vector<uint8_t> grey = GreyFromColourPixels(s.pixels, s.width, s.height, size_t(s.stride), s.format);
  return Binarize(GreyView{grey.data(), s.width, s.height, size_t(s.width)}, method);
}

std::optional<PrintSize> SettlePrintSize(int requestedWidth, int requestedHeight, int imageWidth, int imageHeight) {
  int64_t w = requestedWidth, h = requestedHeight;
  if (imageWidth != 0 && imageHeight != 0) {
    // Unsigned, truncating arithmetic, as the sizes have always been worked
    // out; with positive sizes that is plain integer division.
    const uint64_t W = uint32_t(imageWidth), H = uint32_t(imageHeight);
    if (requestedWidth > 0 && requestedHeight <= 0) {
      h = int64_t(H * uint64_t(requestedWidth) / W);
    } else if (requestedWidth <= 0 && requestedHeight > 0) {
      w = int64_t(W * uint64_t(requestedHeight) / H);
    } else if (requestedWidth <= 0 && requestedHeight <= 0) {
      w = W;
      h = H;
    }
  }
  if (!ImageSizeAllowed(w, h)) return std::nullopt;
  return PrintSize{static_cast<int>(w), static_cast<int>(h)};
}

std::optional<BitImage> PrintableBitImageFromEncodedImage(std::span<const uint8_t> data, int requestedWidth,
                                                          int requestedHeight, int method) {
  if (!KnownMethod(method)) return std::nullopt;
  auto bits = DecodeAndConvert(data, method, [&](int imageWidth, int imageHeight) {
    return SettlePrintSize(requestedWidth, requestedHeight, imageWidth, imageHeight);
  });
  if (bits) ClearPaddingBits(*bits);
  return bits;
}

std::optional<BitImage> PrintableBitImageFromImageFile(const char *path, int requestedWidth, int requestedHeight,
                                                       int method) {
  if (!KnownMethod(method)) return std::nullopt;
  const auto bytes = ReadImageFile(path);
  if (!bytes) return std::nullopt;
  return PrintableBitImageFromEncodedImage(*bytes, requestedWidth, requestedHeight, method);
}

std::optional<BitImage> PrintableBitImageFromPixels(const PixelSource &source, int method) {
  auto bits = BitImageFromPixels(source, method);
  if (bits) ClearPaddingBits(*bits);
  return bits;
}

}  // namespace rw
