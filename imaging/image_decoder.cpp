#include "imaging/image_decoder.h"

#include <stb_image.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "imaging/bmp_reader.h"
#include "imaging/image_completeness.h"
#include "imaging/pnm_reader.h"

namespace rw {
namespace {

enum class Format { kUnknown, kJpeg, kPng, kBmp, kGif, kPnm };

Format Sniff(std::span<const uint8_t> d) {
  auto starts = [&](const char *magic, size_t n) { return d.size() >= n && std::memcmp(d.data(), magic, n) == 0; };
  if (starts("\xFF\xD8\xFF", 3)) return Format::kJpeg;
  if (starts("\x89PNG\r\n\x1A\n", 8)) return Format::kPng;
  if (starts("BM", 2)) return Format::kBmp;
  if (starts("GIF87a", 6) || starts("GIF89a", 6)) return Format::kGif;
  if (starts("P5", 2) || starts("P6", 2)) return Format::kPnm;
  return Format::kUnknown;
}

bool HoldsEveryPixel(Format format, std::span<const uint8_t> d) {
  switch (format) {
    case Format::kJpeg: return JpegHoldsEveryPixel(d);
    case Format::kPng: return PngHoldsEveryPixel(d);
    case Format::kBmp: return BmpHoldsEveryPixel(d);
    case Format::kGif: return GifHoldsEveryPixel(d);
    case Format::kPnm:
    case Format::kUnknown: break;
  }
  return false;
}

// Header checks shared by probing and decoding.
std::optional<ImageInfo> InspectForGeneralDecoder(std::span<const uint8_t> d) {
  const Format format = Sniff(d);
  if (format == Format::kPnm) {
    const auto pnm = InspectPnm(d);
    if (!pnm) return std::nullopt;
    return ImageInfo{pnm->width, pnm->height, 8 * pnm->channels};
  }
  if (format == Format::kUnknown || d.size() > INT_MAX) return std::nullopt;
  ImageInfo info;
  int channels = 0;
  if (!stbi_info_from_memory(d.data(), static_cast<int>(d.size()), &info.width, &info.height, &channels)) {
    return std::nullopt;
  }
  if (!ImageSizeAllowed(info.width, info.height) || !HoldsEveryPixel(format, d)) return std::nullopt;
  info.bitsPerPixel = 8 * channels;
  return info;
}

}  // namespace

std::optional<RgbImage> DecodeWithGeneralDecoder(std::span<const uint8_t> data) {
  if (Sniff(data) == Format::kPnm) return ReadPnm(data);
  const auto info = InspectForGeneralDecoder(data);
  if (!info) return std::nullopt;
  int w = 0, h = 0, channels = 0;
  std::unique_ptr<uint8_t, void (*)(void *)> pixels(
      stbi_load_from_memory(data.data(), static_cast<int>(data.size()), &w, &h, &channels, 3), stbi_image_free);
  if (!pixels || w != info->width || h != info->height) return std::nullopt;
  RgbImage out;
  out.width = w;
  out.height = h;
  out.pixels.assign(pixels.get(), pixels.get() + size_t(w) * size_t(h) * 3);
  return out;
}

std::optional<ImageInfo> ProbeImageSize(std::span<const uint8_t> data) {
  if (data.empty()) return std::nullopt;
  if (const auto bmp = InspectBmp(data)) return ImageInfo{bmp->width, bmp->height, bmp->bitCount};
  return InspectForGeneralDecoder(data);
}

std::optional<std::vector<uint8_t>> ReadImageFile(const char *path) {
  if (path == nullptr || *path == '\0') return std::nullopt;
  std::error_code ec;
  const std::filesystem::path file(path);
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  const uint64_t size = std::filesystem::file_size(file, ec);
  if (ec || size == 0 || size > kMaxImageFileBytes) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes(size);
  in.read(reinterpret_cast<char *>(bytes.data()), static_cast<std::streamsize>(size));
  if (static_cast<uint64_t>(in.gcount()) != size) return std::nullopt;
  return bytes;
}

}  // namespace rw
