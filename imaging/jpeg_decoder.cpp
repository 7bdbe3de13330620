#include "imaging/jpeg_decoder.h"

// jpeglib.h needs FILE and size_t declared first.
#include <csetjmp>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <vector>

#include "imaging/picture_reasons.h"

namespace rw {
namespace {

// A progressive scan costs a pass over every block of its components however
// few bytes it has; real files have a dozen scans or so, and a file of
// thousands of tiny scans would be a way to keep the decoder busy.
constexpr int kMaxScans = 100;

// Rows handed to the library per call.
constexpr int kRowsPerRead = 16;

// libjpeg reports errors through a callback that must not return; it jumps
// back to Decompressor::Run. Nothing with a destructor may live in the
// frames it jumps over: the steps given to Run use plain values only.
struct Failure {
  jpeg_error_mgr manager;  // first: libjpeg hands back a pointer to it
  std::jmp_buf jump;
};

[[noreturn]] void Fail(j_common_ptr cinfo) {
  char message[JMSG_LENGTH_MAX];
  cinfo->err->format_message(cinfo, message);
  PictureRefused("the JPEG decoder refused the data: %s", message);
  std::longjmp(reinterpret_cast<Failure *>(cinfo->err)->jump, 1);
}

// Warnings about the data (premature end, corrupt or extraneous bytes, a
// lost restart marker, an impossible progression) become errors: the
// library would go on and fill what is missing with grey. Only the two about
// labels in the headers pass. Nothing is printed either way.
void Message(j_common_ptr cinfo, int level) {
  if (level >= 0) return;  // trace messages
  const int code = cinfo->err->msg_code;
  if (code == JWRN_ADOBE_XFORM || code == JWRN_JFIF_MAJOR) return;
  Fail(cinfo);
}

void LimitScans(j_common_ptr cinfo) {
  if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) {
    PictureRefused("the JPEG data has more than %d scans", kMaxScans);
    std::longjmp(reinterpret_cast<Failure *>(cinfo->err)->jump, 1);
  }
}

class Decompressor {
 public:
  explicit Decompressor(std::span<const uint8_t> data) : data_(data) {
    cinfo_.err = jpeg_std_error(&failure_.manager);
    failure_.manager.error_exit = Fail;
    failure_.manager.emit_message = Message;
    progress_.progress_monitor = LimitScans;
  }
  ~Decompressor() { jpeg_destroy_decompress(&cinfo_); }
  Decompressor(const Decompressor &) = delete;
  Decompressor &operator=(const Decompressor &) = delete;

  // Creates the library's state and reads the headers up to the first scan.
  bool ReadHeader() {
    return Run([](Decompressor &d) {
      jpeg_create_decompress(&d.cinfo_);
      d.cinfo_.progress = &d.progress_;
      jpeg_mem_src(&d.cinfo_, d.data_.data(), static_cast<unsigned long>(d.data_.size()));
      jpeg_read_header(&d.cinfo_, TRUE);
    });
  }

  // Runs `step`; false when the library failed inside it.
  template <class Step>
  bool Run(Step step) {
    if (setjmp(failure_.jump) != 0) return false;
    step(*this);
    return true;
  }

  jpeg_decompress_struct &Info() { return cinfo_; }

 private:
  std::span<const uint8_t> data_;
  jpeg_decompress_struct cinfo_{};
  Failure failure_{};
  jpeg_progress_mgr progress_{};
};

// The largest of 8, 4 and 2 the picture can be divided by in the DCT and
// still be at least the planned size both ways; 1 when there is none.
unsigned ShrinkDivisor(unsigned width, unsigned height, const PrintSize &target) {
  for (unsigned d : {8u, 4u, 2u}) {
    if ((width + d - 1) / d >= unsigned(target.width) && (height + d - 1) / d >= unsigned(target.height)) return d;
  }
  return 1;
}

// Ink samples as the library gives them (Adobe's inverted form, 255 = no
// ink) to RGB: each colour's sample times the black one, rounded.
uint8_t Times(unsigned x, unsigned y) {
  const unsigned t = x * y + 128;
  return static_cast<uint8_t>((t + (t >> 8)) >> 8);
}

void CmykRowToRgb(const uint8_t *cmyk, uint8_t *rgb, unsigned width) {
  for (unsigned x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
    rgb[0] = Times(cmyk[0], cmyk[3]);
    rgb[1] = Times(cmyk[1], cmyk[3]);
    rgb[2] = Times(cmyk[2], cmyk[3]);
  }
}

// Reads every row into `rgb` (through `ink`, one row group of four samples
// a pixel, for CMYK) and the end of the data.
void ReadRows(jpeg_decompress_struct &c, RgbImage &rgb, std::vector<uint8_t> &ink) {
  const bool cmyk = c.out_color_space == JCS_CMYK;
  JSAMPROW rows[kRowsPerRead];
  while (c.output_scanline < c.output_height) {
    const JDIMENSION first = c.output_scanline;
    const int count = int(std::min<JDIMENSION>(kRowsPerRead, c.output_height - first));
    for (int i = 0; i < count; ++i) {
      rows[i] = cmyk ? ink.data() + size_t(i) * c.output_width * 4 : rgb.Row(int(first) + i);
    }
    const JDIMENSION read = jpeg_read_scanlines(&c, rows, JDIMENSION(count));
    if (read == 0) ERREXIT(&c, JERR_INPUT_EMPTY);
    for (JDIMENSION i = 0; cmyk && i < read; ++i) CmykRowToRgb(rows[i], rgb.Row(int(first + i)), c.output_width);
  }
  jpeg_finish_decompress(&c);
}

}  // namespace

std::optional<ImageInfo> InspectJpeg(std::span<const uint8_t> data) {
  Decompressor d(data);
  if (!d.ReadHeader()) return std::nullopt;
  const jpeg_decompress_struct &c = d.Info();
  if (!ImageSizeAllowed(c.image_width, c.image_height))
    return PictureSizeRefused("the JPEG picture", c.image_width, c.image_height);
  return ImageInfo{int(c.image_width), int(c.image_height), c.num_components == 1 ? 8 : 24};
}

std::optional<PlannedImage> DecodeJpeg(std::span<const uint8_t> data, const SizePlan &plan) {
  Decompressor d(data);
  if (!d.ReadHeader()) return std::nullopt;
  jpeg_decompress_struct &c = d.Info();
  if (!ImageSizeAllowed(c.image_width, c.image_height))
    return PictureSizeRefused("the JPEG picture", c.image_width, c.image_height);
  const auto target = plan(int(c.image_width), int(c.image_height));
  if (!target) return std::nullopt;

  c.scale_num = 1;
  c.scale_denom = ShrinkDivisor(c.image_width, c.image_height, *target);
  // Ink pictures come out as ink and are converted here; the library's own
  // conversions give RGB from grey, YCbCr and RGB.
  const bool ink = c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK;
  c.out_color_space = ink ? JCS_CMYK : JCS_RGB;
  if (!d.Run([](Decompressor &s) { jpeg_start_decompress(&s.Info()); })) return std::nullopt;
  if (!ImageSizeAllowed(c.output_width, c.output_height))
    return PictureSizeRefused("the JPEG picture", c.output_width, c.output_height);

  RgbImage rgb = RgbImage::Uninitialised(int(c.output_width), int(c.output_height));
  std::vector<uint8_t> inkRows(ink ? size_t(c.output_width) * 4 * kRowsPerRead : 0);
  if (!d.Run([&](Decompressor &s) { ReadRows(s.Info(), rgb, inkRows); })) return std::nullopt;
  if (c.output_scanline != c.output_height)
    return PictureRefused("the JPEG data ends after %u of its %u rows", c.output_scanline, c.output_height);
  return PlannedImage{std::move(rgb), *target};
}

}  // namespace rw
