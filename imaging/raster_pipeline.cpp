/*
 * Converts pictures into bit images. Encoded data goes through DecodeAndConvert: the decoder gets
 * a size plan, and the result is scaled when its size differs, turned grey and binarized. Caller
 * pixels are checked by RefusedPixels, then either copied as bits or turned grey and binarized.
 * Every failure returns nullopt after a refusal message. The Printable variants then clear each
 * row's padding bits.
 */
#include "imaging/raster_pipeline.h"

#include "imaging/bicubic_scaler.h"
#include "imaging/image_decoder.h"
#include "imaging/picture_reasons.h"
#include "base/last_error.h"
#include "rollwise.h"

namespace rw {
namespace {

bool KnownMethod(int method) { return method == kOrderedDither || method == kMeanThreshold || method == kErrorDiffusion; }

// Returns the nullopt from PictureRefused, so it can serve as the return value of any
// optional-returning function.
std::nullopt_t UnknownMethod(int method) {
  return PictureRefused("binarization is %d; it must be 0 (ordered dither), 1 (mean threshold) or 2 (error diffusion)",
                        method);
}

// True, with the reason, when the caller's pixels cannot be what the
// arguments say.
bool RefusedPixels(const PixelSource &s) {
  // The comma operator discards PictureRefused's nullopt and returns true.
  if (s.pixels == nullptr) return PictureRefused("pixels is null"), true;
  if (s.width <= 0 || s.height <= 0 || !ImageSizeAllowed(s.width, s.height))
    return PictureSizeRefused("the picture", s.width, s.height), true;
  if (s.stride <= 0) return PictureRefused("stride is %d; it must be at least 1", s.stride), true;
  // Computed in 64 bits: a stride of 100000 and a height of 100000 overflow an int. A negative
  // `available` is always less than this, so it covers nothing.
  const int64_t bytes = int64_t{s.stride} * s.height;
  if (s.available < bytes)
    return PictureRefused("pixels_size is %lld bytes; %d rows of stride %d need %lld",
                          static_cast<long long>(s.available), s.height, s.stride, static_cast<long long>(bytes)),
           true;
  return false;
}

// The picture at `size`: used as it is when it already has that size, else
// scaled first.
std::optional<BitImage> BitImageFromRgb(const RgbImage &decoded, const PrintSize &size, int method) {
  if (!ImageSizeAllowed(size.width, size.height)) return PictureSizeRefused("the printed picture", size.width, size.height);
  // Scaling is skipped when the decoder already produced the printed size.
  const bool asItIs = decoded.width == size.width && decoded.height == size.height;
  const std::vector<uint8_t> grey =
      asItIs ? GreyFromRgb(decoded) : GreyFromRgb(ScaleBicubic(decoded, size.width, size.height));
  // The grey buffer is packed, so its stride is the width.
  return Binarize(GreyView{grey.data(), size.width, size.height, size_t(size.width)}, method);
}

// Reverses the bit order of a byte by swapping nibbles, then bit pairs, then single bits. 0x01
// becomes 0x10, then 0x40, then 0x80. LSB-first rows are turned into MSB-first ones this way.
uint8_t Reversed(uint8_t b) {
  b = static_cast<uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = static_cast<uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return static_cast<uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

// The decoding order of encoded pictures, shared by the fixed-size and the
// settled-size paths: `plan` gives the printed size from the picture's.
std::optional<BitImage> DecodeAndConvert(std::span<const uint8_t> data, int method, const SizePlan &plan) {
  if (data.empty()) return PictureRefused("the picture data is empty");
  // The plan is handed to the decoder; decoded->target is the size it settled on.
  const auto decoded = DecodeWithGeneralDecoder(data, plan);
  if (!decoded) {
    SetLastErrorIfNone(ROLLWISE_E_INVALID_ARGUMENT, "the picture data (%zu bytes) could not be decoded", data.size());
    return std::nullopt;
  }
  return BitImageFromRgb(decoded->rgb, decoded->target, method);
}

}  // namespace

std::optional<BitImage> BitImageFromEncodedImage(std::span<const uint8_t> data, int width, int height, int method) {
  if (!KnownMethod(method)) return UnknownMethod(method);
  if (!ImageSizeAllowed(width, height)) return PictureSizeRefused("the requested size", width, height);
  // The plan ignores the picture's size and always answers the requested one.
  return DecodeAndConvert(data, method, [&](int, int) { return std::optional(PrintSize{width, height}); });
}

std::optional<BitImage> BitImageFromPixels(const PixelSource &s, int method) {
  if (RefusedPixels(s)) return std::nullopt;
  const int64_t bytes = int64_t{s.stride} * s.height;

  // The bit formats never check the binarization method.
  if (s.format == kPixelBitsMsbFirst || s.format == kPixelBitsLsbFirst) {
    if (bytes > kMaxImagePixels)
      return PictureRefused("%lld bytes of bit rows are over the limit of %lld", static_cast<long long>(bytes),
                            static_cast<long long>(kMaxImagePixels));
    BitImage out;
    out.width = s.width;
    out.height = s.height;
    // The row length stays the caller's stride, so bytes past the width are kept as given.
    out.bytesPerRow = s.stride;
    out.bits.assign(s.pixels, s.pixels + bytes);
    if (s.format == kPixelBitsLsbFirst) {
      for (uint8_t &b : out.bits) b = Reversed(b);
    }
    return out;
  }

  const int pixelBytes = BytesPerPixel(s.format);
  // BytesPerPixel gives 0 for a format it does not know.
  if (pixelBytes == 0) return PictureRefused("format %d is not a known pixel format (1 to 9)", s.format);
  if (!KnownMethod(method)) return UnknownMethod(method);
  // 64-bit, so a wide row of 4-byte pixels cannot overflow.
  if (int64_t{s.stride} < int64_t{s.width} * pixelBytes)
    return PictureRefused("stride is %d bytes; a row of %d pixels of format %d needs %lld", s.stride, s.width, s.format,
                          static_cast<long long>(int64_t{s.width} * pixelBytes));
  // Grey pixels are binarized straight from the caller's buffer with the caller's stride, without
  // a copy.
  if (s.format == kPixelGrey8) {
    return Binarize(GreyView{s.pixels, s.width, s.height, size_t(s.stride)}, method);
  }
  const std::vector<uint8_t> grey = GreyFromColourPixels(s.pixels, s.width, s.height, size_t(s.stride), s.format);
  return Binarize(GreyView{grey.data(), s.width, s.height, size_t(s.width)}, method);
}

std::optional<PrintSize> SettlePrintSize(int requestedWidth, int requestedHeight, int imageWidth, int imageHeight) {
  // Held in 64 bits until ImageSizeAllowed has checked them, so the int casts below cannot
  // overflow.
  int64_t w = requestedWidth, h = requestedHeight;
  // With an unknown picture size (0), the request stands as given, and non-positive sides are then
  // refused.
  if (imageWidth != 0 && imageHeight != 0) {
    // Unsigned, truncating arithmetic, as the sizes have always been worked
    // out; with positive sizes that is plain integer division.
    const uint64_t W = uint32_t(imageWidth), H = uint32_t(imageHeight);
    if (requestedWidth > 0 && requestedHeight <= 0) {
      // A 400 x 300 picture asked at width 200 gives h = 300 x 200 / 400 = 150. A 301 x 200
      // picture at width 100 gives 66, truncated from 66.4.
      h = int64_t(H * uint64_t(requestedWidth) / W);
    } else if (requestedWidth <= 0 && requestedHeight > 0) {
      w = int64_t(W * uint64_t(requestedHeight) / H);
    } else if (requestedWidth <= 0 && requestedHeight <= 0) {
      // Nothing requested: the picture's own size.
      w = W;
      h = H;
    }
  }
  if (!ImageSizeAllowed(w, h)) return PictureSizeRefused("the printed picture", w, h);
  return PrintSize{static_cast<int>(w), static_cast<int>(h)};
}

std::optional<BitImage> PrintableBitImageFromEncodedImage(std::span<const uint8_t> data, int requestedWidth,
                                                          int requestedHeight, int method) {
  if (!KnownMethod(method)) return UnknownMethod(method);
  // Here the plan settles the size from the request and the size the decoder reports.
  auto bits = DecodeAndConvert(data, method, [&](int imageWidth, int imageHeight) {
    return SettlePrintSize(requestedWidth, requestedHeight, imageWidth, imageHeight);
  });
  // Padding bits are cleared only on success.
  if (bits) ClearPaddingBits(*bits);
  return bits;
}

std::optional<BitImage> PrintableBitImageFromImageFile(const char *path, int requestedWidth, int requestedHeight,
                                                       int method) {
  // The method is checked before the file is read, so a bad method never touches the file.
  if (!KnownMethod(method)) return UnknownMethod(method);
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
