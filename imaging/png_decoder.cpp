#include "imaging/png_decoder.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "imaging/picture_reasons.h"

namespace rw {
namespace {

// Where the data is read from; running out is an error like any other.
struct Source {
  std::span<const uint8_t> data;
  size_t at = 0;
};

void ReadBytes(png_structp png, png_bytep out, size_t count) {
  auto *source = static_cast<Source *>(png_get_io_ptr(png));
  if (source->data.size() - source->at < count) png_error(png, "data ends early");
  std::memcpy(out, source->data.data() + source->at, count);
  source->at += count;
}

// libpng reports errors through a callback that must not return; it jumps
// back to Reader::Run. Nothing with a destructor may live in the frames it
// jumps over: the steps given to Run use plain values only.
[[noreturn]] void Fail(png_structp png, png_const_charp message) {
  PictureRefused("the PNG decoder refused the data: %s", message);
  png_longjmp(png, 1);
}
void IgnoreWarning(png_structp, png_const_charp) {}

class Reader {
 public:
  explicit Reader(std::span<const uint8_t> data) : source_{data} {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, IgnoreWarning);
    if (png_) info_ = png_create_info_struct(png_);
  }
  ~Reader() { png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr); }
  Reader(const Reader &) = delete;
  Reader &operator=(const Reader &) = delete;

  // Reads the signature and the chunks up to the image data, and sets the
  // transformations that give 8-bit RGB.
  bool ReadHeader() {
    if (!png_ || !info_) return false;
    return Run([](Reader &r) {
      png_structp png = r.png_;
      png_set_read_fn(png, &r.source_, ReadBytes);
      // Data the library calls questionable but readable (too much image
      // data, a stream that goes on after the picture) is refused like
      // corrupt data. Ancillary chunks, transparency among them, are
      // skipped unread: none of them changes the printed colours, so none
      // of their complaints may refuse a good picture, and the library sets
      // no memory aside for them.
      static constexpr png_byte kTransparency[] = {'t', 'R', 'N', 'S', 0};
      png_set_benign_errors(png, 0);
      png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
      png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kTransparency, 1);
      png_set_user_limits(png, uint32_t(kMaxImagePixels), uint32_t(kMaxImagePixels));
      png_read_info(png, r.info_);
    });
  }

  png_uint_32 Width() const { return png_get_image_width(png_, info_); }
  png_uint_32 Height() const { return png_get_image_height(png_, info_); }
  png_byte ColourType() const { return png_get_color_type(png_, info_); }

  // Transparency and gamma are not applied (the colour samples are printed
  // as stored), 16-bit samples keep their high byte, low bit depths scale to
  // 0-255, grey is repeated in each channel.
  bool AskForRgb8() {
    return Run([](Reader &r) {
      png_structp png = r.png_;
      const png_byte colour = png_get_color_type(png, r.info_);
      if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
      if (colour == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, r.info_) < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
      }
      png_set_strip_16(png);
      png_set_strip_alpha(png);
      png_set_gray_to_rgb(png);
      png_set_interlace_handling(png);
      png_read_update_info(png, r.info_);
    });
  }

  size_t RowBytes() const { return png_get_rowbytes(png_, info_); }

  // Every row (every pass of an interlaced picture), then the chunks after
  // the image data up to the end chunk.
  bool ReadImage(png_bytepp rows) {
    return Run([rows](Reader &r) {
      png_read_image(r.png_, rows);
      png_read_end(r.png_, nullptr);
    });
  }

 private:
  template <class Step>
  bool Run(Step step) {
    if (setjmp(png_jmpbuf(png_)) != 0) return false;
    step(*this);
    return true;
  }

  Source source_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

int Channels(png_byte colourType) {
  switch (colourType) {
    case PNG_COLOR_TYPE_GRAY: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 3;  // colour, and palette colours
  }
}

}  // namespace

std::optional<ImageInfo> InspectPng(std::span<const uint8_t> data) {
  Reader reader(data);
  if (!reader.ReadHeader()) return std::nullopt;
  if (!ImageSizeAllowed(reader.Width(), reader.Height()))
    return PictureSizeRefused("the PNG picture", reader.Width(), reader.Height());
  return ImageInfo{int(reader.Width()), int(reader.Height()), 8 * Channels(reader.ColourType())};
}

std::optional<PlannedImage> DecodePng(std::span<const uint8_t> data, const SizePlan &plan) {
  Reader reader(data);
  if (!reader.ReadHeader()) return std::nullopt;
  if (!ImageSizeAllowed(reader.Width(), reader.Height()))
    return PictureSizeRefused("the PNG picture", reader.Width(), reader.Height());
  const int width = int(reader.Width()), height = int(reader.Height());
  auto target = plan(width, height);
  if (!target || !reader.AskForRgb8() || reader.RowBytes() != size_t(width) * 3) return std::nullopt;
  RgbImage rgb = RgbImage::Uninitialised(width, height);
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) rows[size_t(y)] = rgb.Row(y);
  if (!reader.ReadImage(rows.data())) return std::nullopt;
  return PlannedImage{std::move(rgb), *target};
}

}  // namespace rw
