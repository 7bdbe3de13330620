/*
 * Parses a binary PNM header (P5 grey or P6 colour) into a layout, then checks the size limit, the
 * maximum value and that every sample is present. ReadPnm then scales those samples to RGB.
 * PnmHeader keeps one cursor that starts after the magic, so its calls must follow header order:
 * three Number calls, then EndOfHeader, then Position.
 */
#include "imaging/pnm_reader.h"

#include <algorithm>

#include "imaging/picture_reasons.h"

namespace rw {
namespace {

// The header: the magic, then width, height and maximum value as decimal
// numbers, separated by white space and comments running from # to the end
// of the line; one white-space byte ends the maximum value, and the samples
// follow it.
class PnmHeader {
 public:
  explicit PnmHeader(std::span<const uint8_t> d) : d_(d) {}

  size_t Position() const { return pos_; }

  // A decimal number after white space and comments, or -1.
  int64_t Number() {
    for (;;) {
      while (pos_ < d_.size() && IsSpace(d_[pos_])) ++pos_;
      if (pos_ >= d_.size() || d_[pos_] != '#') break;
      while (pos_ < d_.size() && d_[pos_] != '\n' && d_[pos_] != '\r') ++pos_;
    }
    if (pos_ >= d_.size() || d_[pos_] < '0' || d_[pos_] > '9') return -1;
    int64_t value = 0;
    for (; pos_ < d_.size() && d_[pos_] >= '0' && d_[pos_] <= '9'; ++pos_) {
      // Clamping at 2^40 keeps value * 10 from overflowing int64, however many digits follow.
      value = std::min<int64_t>(value * 10 + (d_[pos_] - '0'), int64_t{1} << 40);
    }
    return value;
  }

  bool EndOfHeader() {
    // Exactly one white-space byte is consumed, so a first sample that looks like white space is
    // not skipped.
    if (pos_ >= d_.size() || !IsSpace(d_[pos_])) return false;
    ++pos_;
    return true;
  }

 private:
  static bool IsSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

  std::span<const uint8_t> d_;
  size_t pos_ = 2;  // after the magic
};

}  // namespace

std::optional<PnmLayout> InspectPnm(std::span<const uint8_t> data) {
  // Other magics give nullopt without recording a reason.
  if (data.size() < 2 || data[0] != 'P' || (data[1] != '5' && data[1] != '6')) return std::nullopt;
  PnmHeader header(data);
  const int64_t width = header.Number(), height = header.Number(), maxValue = header.Number();
  if (width < 0 || height < 0 || maxValue < 0 || !header.EndOfHeader())
    return PictureRefused("the PNM header is broken: it needs width, height and maximum value");
  if (!ImageSizeAllowed(width, height)) return PictureSizeRefused("the PNM picture", width, height);
  if (maxValue < 1 || maxValue > 65535)
    return PictureRefused("the PNM maximum value is %lld; it must be 1 to 65535", static_cast<long long>(maxValue));
  PnmLayout layout;
  layout.width = static_cast<int>(width);
  layout.height = static_cast<int>(height);
  layout.channels = data[1] == '6' ? 3 : 1;
  // For example, maxValue 1023 gives two bytes per sample.
  layout.sampleBytes = maxValue > 255 ? 2 : 1;
  layout.maxValue = static_cast<int>(maxValue);
  layout.pixelOffset = header.Position();
  const uint64_t needed = uint64_t(width) * uint64_t(height) * uint64_t(layout.channels * layout.sampleBytes);
  // The cursor never passes data.size(), so this subtraction cannot wrap. For example, a 100x50 P6
  // with maxValue 1000 needs 100*50*6 = 30000 bytes.
  if (data.size() - layout.pixelOffset < needed)
    return PictureRefused("the PNM picture declares %llu bytes of pixels; the data holds %zu",
                          static_cast<unsigned long long>(needed), data.size() - layout.pixelOffset);
  return layout;
}

std::optional<RgbImage> ReadPnm(std::span<const uint8_t> data) {
  const auto layout = InspectPnm(data);
  if (!layout) return std::nullopt;
  RgbImage out = RgbImage::Uninitialised(layout->width, layout->height);
  const size_t pixels = size_t(layout->width) * size_t(layout->height);
  const uint8_t *in = data.data() + layout->pixelOffset;
  const uint32_t maxValue = uint32_t(layout->maxValue);
  auto next = [&]() -> uint8_t {
    uint32_t v = *in++;
    if (layout->sampleBytes == 2) v = v << 8 | *in++;
    // Rounds to the nearest value. With maxValue 1000, sample 500 gives (127500+500)/1000 = 128.
    // Samples above maxValue are clamped to 255.
    return static_cast<uint8_t>((std::min(v, maxValue) * 255 + maxValue / 2) / maxValue);
  };
  for (size_t i = 0; i < pixels; ++i) {
    uint8_t *rgb = &out.pixels[3 * i];
    if (layout->channels == 1) {
      rgb[0] = rgb[1] = rgb[2] = next();
    } else {
      for (int c = 0; c < 3; ++c) rgb[c] = next();
    }
  }
  return out;
}

}  // namespace rw
