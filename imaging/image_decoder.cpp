#include "imaging/image_decoder.h"

#include <stb_image.h>
#include <zlib.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "imaging/bmp_reader.h"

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

uint32_t Be32(const uint8_t *p) { return (uint32_t{p[0]} << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

// The general decoder grows its inflate buffer for as long as the compressed
// stream keeps producing bytes, so a small file could claim gigabytes. Count
// what the IDAT stream inflates to, in a small window, and refuse a stream
// that overshoots what the header's size can use.
bool PngInflatesWithinBounds(std::span<const uint8_t> d) {
  size_t pos = 8;
  uint64_t needed = 0;
  bool rawDeflate = false, seenHeader = false, ended = false;
  z_stream z{};
  bool started = false;
  struct Ender {
    z_stream *z;
    bool *started;
    ~Ender() { if (*started) inflateEnd(z); }
  } ender{&z, &started};
  uint8_t window[16384];
  uint64_t produced = 0;
  while (d.size() - pos >= 12) {
    const uint32_t length = Be32(d.data() + pos);
    const uint8_t *type = d.data() + pos + 4;
    if (length > d.size() - pos - 12) return false;
    const uint8_t *body = type + 4;
    if (std::memcmp(type, "CgBI", 4) == 0) rawDeflate = true;
    if (std::memcmp(type, "IHDR", 4) == 0) {
      if (length < 13) return false;
      const uint64_t w = Be32(body), h = Be32(body + 4);
      const unsigned depth = body[8], colourType = body[9], interlace = body[12];
      const unsigned channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
      if (!ImageSizeAllowed(int64_t(w), int64_t(h)) || depth == 0 || depth > 16) return false;
      needed = h * (1 + (w * channels * depth + 7) / 8);
      // Interlaced rows add a filter byte and a partial byte per pass row.
      if (interlace != 0) needed += 14 * h + 64;
      seenHeader = true;
    }
    if (std::memcmp(type, "IDAT", 4) == 0 && !ended) {
      if (!seenHeader) return false;
      if (!started) {
        if (inflateInit2(&z, rawDeflate ? -15 : 15) != Z_OK) return false;
        started = true;
      }
      z.next_in = const_cast<uint8_t *>(body);
      z.avail_in = length;
      while (z.avail_in > 0) {
        z.next_out = window;
        z.avail_out = sizeof window;
        const int rc = inflate(&z, Z_NO_FLUSH);
        produced += sizeof window - z.avail_out;
        if (produced > 2 * needed + 65536) return false;
        if (rc == Z_STREAM_END) {
          ended = true;
          break;
        }
        // A stream zlib calls corrupt is refused here rather than trusting
        // the decoder to stop at the same place.
        if (rc != Z_OK && rc != Z_BUF_ERROR) return false;
        if (rc == Z_BUF_ERROR) break;  // wants the next chunk
      }
    }
    if (std::memcmp(type, "IEND", 4) == 0) break;
    pos += 12 + size_t{length};
  }
  return seenHeader;
}

// Header checks shared by probing and decoding.
std::optional<ImageInfo> InspectForGeneralDecoder(std::span<const uint8_t> d) {
  const Format format = Sniff(d);
  if (format == Format::kUnknown || d.size() > INT_MAX) return std::nullopt;
  ImageInfo info;
  int channels = 0;
  if (!stbi_info_from_memory(d.data(), static_cast<int>(d.size()), &info.width, &info.height, &channels)) {
    return std::nullopt;
  }
  if (!ImageSizeAllowed(info.width, info.height)) return std::nullopt;
  if (format == Format::kPng && !PngInflatesWithinBounds(d)) return std::nullopt;
  info.bitsPerPixel = 8 * channels;
  return info;
}

}  // namespace

std::optional<RgbImage> DecodeWithGeneralDecoder(std::span<const uint8_t> data) {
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
