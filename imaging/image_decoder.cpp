/*
 * Recognises an encoded picture by its leading bytes and hands it to that format's decoder,
 * inspector or reader; data no signature matches is refused here with its size and first bytes
 * recorded. The planned decode asks the size plan for a target once the full size is known: BMP
 * and PNM are read whole before the plan is asked, while the JPEG, PNG and GIF decoders are given
 * the plan themselves. File reading checks the file's type and size before it allocates, then
 * reads it in one go.
 */
#include "imaging/image_decoder.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "base/last_error.h"
#include "imaging/bmp_reader.h"
#include "imaging/gif_decoder.h"
#include "imaging/jpeg_decoder.h"
#include "imaging/png_decoder.h"
#include "imaging/picture_reasons.h"
#include "imaging/pnm_reader.h"
#include "rollwise.h"

namespace rw {
namespace {

enum class Format { kUnknown, kJpeg, kPng, kBmp, kGif, kPnm };

Format Sniff(std::span<const uint8_t> d) {
  // The length test comes first, so data shorter than a signature is never compared past its end.
  auto starts = [&](const char *magic, size_t n) { return d.size() >= n && std::memcmp(d.data(), magic, n) == 0; };
  if (starts("\xFF\xD8\xFF", 3)) return Format::kJpeg;
  if (starts("\x89PNG\r\n\x1A\n", 8)) return Format::kPng;
  if (starts("BM", 2)) return Format::kBmp;
  if (starts("GIF87a", 6) || starts("GIF89a", 6)) return Format::kGif;
  // Only binary grey (P5) and colour (P6) PNM are recognised; the text forms fall to kUnknown.
  if (starts("P5", 2) || starts("P6", 2)) return Format::kPnm;
  return Format::kUnknown;
}

std::optional<PlannedImage> ReadBmpPlanned(std::span<const uint8_t> d, const SizePlan &plan) {
  auto bmp = ReadBmp(d);
  if (!bmp) return std::nullopt;
  // The plan sees the picture's full size; when it refuses, nothing is returned and the decoded
  // pixels are dropped.
  auto target = plan(bmp->image.width, bmp->image.height);
  if (!target) return std::nullopt;
  return PlannedImage{std::move(bmp->image), *target};
}

std::nullopt_t RefuseUnknownFormat(std::span<const uint8_t> d) {
  if (d.empty()) return PictureRefused("the picture data is empty");
  std::string start;
  for (size_t i = 0; i < std::min<size_t>(d.size(), 4); ++i) {
    char hex[4];
    // The four-byte buffer holds a space, two hex digits and the terminator; the first byte gets
    // no space, so bytes 00 01 read as "00 01".
    std::snprintf(hex, sizeof hex, i ? " %02X" : "%02X", d[i]);
    start += hex;
  }
  return PictureRefused("the data (%zu bytes, starting %s) is not a JPEG, PNG, BMP, GIF or binary PNM picture",
                        d.size(), start.c_str());
}

std::nullopt_t ReadFailed(const char *path, int error) {
  // Unlike the refusals, a failure to open or read is recorded as an I/O error with the system's
  // reason for the error number.
  SetLastError(ROLLWISE_E_IO, "the picture file %s cannot be read: %s", path, SystemReason(error));
  return std::nullopt;
}

std::optional<PlannedImage> ReadPnmPlanned(std::span<const uint8_t> d, const SizePlan &plan) {
  auto rgb = ReadPnm(d);
  if (!rgb) return std::nullopt;
  auto target = plan(rgb->width, rgb->height);
  if (!target) return std::nullopt;
  return PlannedImage{std::move(*rgb), *target};
}

}  // namespace

std::optional<PlannedImage> DecodeWithGeneralDecoder(std::span<const uint8_t> data, const SizePlan &plan) {
  const Format format = Sniff(data);
  switch (format) {
    case Format::kJpeg: return DecodeJpeg(data, plan);
    case Format::kPng: return DecodePng(data, plan);
    case Format::kPnm: return ReadPnmPlanned(data, plan);
    case Format::kBmp: return ReadBmpPlanned(data, plan);
    case Format::kGif: return DecodeGif(data, plan);
    case Format::kUnknown: break;
  }
  return RefuseUnknownFormat(data);
}

std::optional<RgbImage> DecodeWithGeneralDecoder(std::span<const uint8_t> data) {
  // This plan asks for the picture's own size and never refuses, so only the decoders' own limits
  // can stop it.
  auto decoded = DecodeWithGeneralDecoder(data, [](int w, int h) { return std::optional(PrintSize{w, h}); });
  if (!decoded) return std::nullopt;
  return std::move(decoded->rgb);
}

std::optional<ImageInfo> ProbeImageSize(std::span<const uint8_t> data) {
  // Empty and unrecognised data give nothing, with no reason recorded here.
  if (data.empty()) return std::nullopt;
  const Format format = Sniff(data);
  switch (format) {
    case Format::kJpeg: return InspectJpeg(data);
    case Format::kPng: return InspectPng(data);
    case Format::kPnm: {
      const auto pnm = InspectPnm(data);
      if (!pnm) return std::nullopt;
      // PNM headers carry no bit count, so 8 bits per channel are reported.
      return ImageInfo{pnm->width, pnm->height, 8 * pnm->channels};
    }
    case Format::kBmp: {
      const auto bmp = InspectBmp(data);
      if (!bmp) return std::nullopt;
      return ImageInfo{bmp->width, bmp->height, bmp->bitCount};
    }
    case Format::kGif: return InspectGif(data);
    case Format::kUnknown: break;
  }
  return std::nullopt;
}

std::optional<std::vector<uint8_t>> ReadImageFile(const char *path) {
  if (path == nullptr) return PictureRefused("path is null");
  if (*path == '\0') return PictureRefused("path is empty");
  std::error_code ec;
  const std::filesystem::path file(path);
  if (!std::filesystem::is_regular_file(file, ec)) {
    if (ec) return PictureRefused("the picture file %s cannot be read: %s", path, ec.message().c_str());
    return PictureRefused("%s is not a regular file", path);
  }
  const uint64_t size = std::filesystem::file_size(file, ec);
  if (ec) return PictureRefused("the size of the picture file %s is unknown: %s", path, ec.message().c_str());
  if (size == 0) return PictureRefused("the picture file %s is empty", path);
  // The limit, 256 << 20 = 268435456 bytes, is checked from the size alone, before any buffer is
  // set aside.
  if (size > kMaxImageFileBytes)
    return PictureRefused("the picture file %s is %llu bytes, over the limit of %llu", path,
                          static_cast<unsigned long long>(size), static_cast<unsigned long long>(kMaxImageFileBytes));
  std::ifstream in(file, std::ios::binary);
  if (!in) return ReadFailed(path, errno);
  std::vector<uint8_t> bytes(size);
  in.read(reinterpret_cast<char *>(bytes.data()), static_cast<std::streamsize>(size));
  // A short count means the file ended before the size found above, for instance because it shrank
  // in between; no more than that size is ever requested.
  if (static_cast<uint64_t>(in.gcount()) != size) return ReadFailed(path, errno);
  return bytes;
}

}  // namespace rw
