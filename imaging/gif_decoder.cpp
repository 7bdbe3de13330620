/*
 * Decodes the first frame of a GIF with giflib reading from memory. Open hands the span to the
 * library through ReadMemory and checks the screen size, and the GifFile it returns closes itself
 * on every exit path. ReadFirstFrame walks the records up to the first image, keeping the
 * transparent index from graphic control extensions, then draws that frame onto a white picture
 * the size of the screen. InspectGif decodes the frame only to check it, while DecodeGif asks the
 * plan for a target from the screen size first, so a plan that refuses costs no decoding.
 */
#include "imaging/gif_decoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "imaging/picture_reasons.h"

namespace rw {
namespace {

struct MemoryInput {
  std::span<const uint8_t> data;
  size_t at = 0;
};

int ReadMemory(GifFileType *gif, GifByteType *out, int wanted) {
  auto *input = static_cast<MemoryInput *>(gif->UserData);
  // The count is the smaller of the clamped request and the bytes left, so `at` never passes the
  // end and the library gets a short read there.
  const size_t n = std::min(size_t(std::max(wanted, 0)), input->data.size() - input->at);
  std::memcpy(out, input->data.data() + input->at, n);
  input->at += n;
  return static_cast<int>(n);
}

struct GifCloser {
  // Closing through the unique_ptr frees the library's state on every early return of Open and
  // ReadFirstFrame.
  void operator()(GifFileType *gif) const { DGifCloseFile(gif, nullptr); }
};
using GifFile = std::unique_ptr<GifFileType, GifCloser>;

std::nullopt_t LibraryRefused(std::span<const uint8_t> data, int error, int width, int height) {
  // Both codes are reported as data cut short with the screen size; any other code keeps the
  // library's own message.
  if (error == D_GIF_ERR_READ_FAILED || error == D_GIF_ERR_EOF_TOO_SOON)
    return PictureRefused("the GIF data (%zu bytes) ends before the last pixel of its %dx%d picture", data.size(),
                          width, height);
  const char *reason = GifErrorString(error);
  return PictureRefused("the GIF decoder refused the data: %s", reason ? reason : "unknown error");
}

// The open file positioned after its screen descriptor, whose size is
// within the limit.
std::optional<GifFile> Open(MemoryInput &input) {
  if (input.data.size() > INT32_MAX)
    return PictureRefused("the GIF data is %zu bytes, over the limit of %d", input.data.size(), INT32_MAX);
  int error = 0;
  GifFile gif(DGifOpen(&input, ReadMemory, &error));
  if (!gif) {
    const char *reason = GifErrorString(error);
    return PictureRefused("the GIF decoder refused the data: %s", reason ? reason : "unknown error");
  }
  // The screen size is checked here, before ReadFirstFrame allocates a picture that large.
  if (!ImageSizeAllowed(gif->SWidth, gif->SHeight)) return PictureSizeRefused("the GIF picture", gif->SWidth, gif->SHeight);
  return gif;
}

// The first frame drawn on white paper the size of the screen.
std::optional<RgbImage> ReadFirstFrame(GifFileType *gif, std::span<const uint8_t> data) {
  const int width = gif->SWidth, height = gif->SHeight;
  int transparent = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &record) == GIF_ERROR) return LibraryRefused(data, gif->Error, width, height);
    if (record == TERMINATE_RECORD_TYPE) return PictureRefused("the GIF data holds no picture");
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType *block = nullptr;
      if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return LibraryRefused(data, gif->Error, width, height);
      GraphicsControlBlock control;
      // block[0] is the sub-block length and its bytes follow; a later control block replaces the
      // transparent index of an earlier one.
      if (code == GRAPHICS_EXT_FUNC_CODE && block && DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
        transparent = control.TransparentColor;
      // The remaining sub-blocks must be consumed before the next record can be read.
      while (block) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return LibraryRefused(data, gif->Error, width, height);
      }
      continue;
    }
    if (record != IMAGE_DESC_RECORD_TYPE) continue;

    if (DGifGetImageDesc(gif) == GIF_ERROR) return LibraryRefused(data, gif->Error, width, height);
    const GifImageDesc &frame = gif->Image;
    // 64-bit sums keep Left + Width from overflowing int.
    if (frame.Left < 0 || frame.Top < 0 || frame.Width <= 0 || frame.Height <= 0 ||
        int64_t{frame.Left} + frame.Width > width || int64_t{frame.Top} + frame.Height > height)
      return PictureRefused("the GIF frame of %dx%d at (%d, %d) does not lie inside its %dx%d screen", frame.Width,
                            frame.Height, frame.Left, frame.Top, width, height);
    // An LZW code takes at least 3 bits and stands for at most 4096
    // pixels: a frame larger than the rest of the data can give is short,
    // and is refused before its picture is set aside.
    const auto *input = static_cast<const MemoryInput *>(gif->UserData);
    // With 30 bytes left the bound is (80 + 1) * 4096 = 331776 pixels, so a 1000 x 1000 frame is
    // refused as short.
    const uint64_t mostPixels = (uint64_t(input->data.size() - input->at) * 8 / 3 + 1) * 4096;
    if (uint64_t(frame.Width) * uint64_t(frame.Height) > mostPixels)
      return LibraryRefused(data, D_GIF_ERR_EOF_TOO_SOON, width, height);
    const ColorMapObject *colours = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!colours || !colours->Colors) return PictureRefused("the GIF picture has no colour table");

    RgbImage image = RgbImage::Uninitialised(width, height);
    // Pixels outside the frame, transparent ones and indices past the colour table all stay white.
    std::memset(image.pixels.get(), 0xFF, size_t(width) * size_t(height) * 3);
    std::vector<GifPixelType> line(size_t(frame.Width));
    // Interlaced frames store every 8th row from 0, then from 4, every 4th
    // from 2 and every 2nd from 1.
    const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
    // DGifGetLine returns stored lines in order; for a frame of height 10 the passes fill rows 0,
    // 8; 4; 2, 6; then 1, 3, 5, 7, 9.
    const int passes = frame.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
      const int step = frame.Interlace ? steps[pass] : 1;
      for (int row = frame.Interlace ? starts[pass] : 0; row < frame.Height; row += step) {
        if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR)
          return LibraryRefused(data, gif->Error, width, height);
        uint8_t *out = image.Row(frame.Top + row) + size_t(frame.Left) * 3;
        for (int x = 0; x < frame.Width; ++x, out += 3) {
          const int index = line[size_t(x)];
          if (index == transparent || index >= colours->ColorCount) continue;
          out[0] = colours->Colors[index].Red;
          out[1] = colours->Colors[index].Green;
          out[2] = colours->Colors[index].Blue;
        }
      }
    }
    return image;
  }
}

}  // namespace

std::optional<ImageInfo> InspectGif(std::span<const uint8_t> data) {
  MemoryInput input{data};
  auto gif = Open(input);
  if (!gif) return std::nullopt;
  if (!ReadFirstFrame(gif->get(), data)) return std::nullopt;
  return ImageInfo{(*gif)->SWidth, (*gif)->SHeight, 32};
}

std::optional<PlannedImage> DecodeGif(std::span<const uint8_t> data, const SizePlan &plan) {
  MemoryInput input{data};
  auto gif = Open(input);
  if (!gif) return std::nullopt;
  // The target comes from the screen size alone, before any pixel is decoded.
  const auto target = plan((*gif)->SWidth, (*gif)->SHeight);
  if (!target) return std::nullopt;
  auto image = ReadFirstFrame(gif->get(), data);
  if (!image) return std::nullopt;
  return PlannedImage{std::move(*image), *target};
}

}  // namespace rw
