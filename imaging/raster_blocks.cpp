/*
 * Turns a bit image into printer raster command streams: plain GS v 0 blocks, one run-length
 * command per row, JBIG-coded blocks, or a page-mode store-and-print pair. Every builder first
 * checks the image with Usable and checks that its sizes fit the command's length fields. All but
 * the JBIG builder then work out the exact output size and fill the buffer in one pass. The JBIG
 * path codes each block straight into a growing buffer and writes the block's header afterwards.
 * BuildReceiptRasterCommands picks the builder from the compression code.
 */
#include "imaging/raster_blocks.h"

#include <algorithm>
#include <cstring>

#include "base/byte_order.h"
#include "imaging/jbig_codec.h"
#include "rollwise.h"

namespace rw {
namespace {

constexpr int kRasterBlockRows = 24;
constexpr int kJbigBlockRows = 255;

bool Usable(const BitImage &image) {
  return image.bytesPerRow > 0 && image.height > 0 &&
         image.bits.size() >= size_t(image.bytesPerRow) * size_t(image.height);
}

// Pairs for one row, or 0 when the row goes out as it stands. Stops early
// once the pairs could no longer win.
int RunLengthPairBytes(const uint8_t *row, int bytes) {
  int pairBytes = 0;
  for (int x = 0; x < bytes;) {
    int run = 1;
    while (x + run < bytes && row[x + run] == row[x]) ++run;
    // The run count travels in one byte, so a longer run sends the row as it stands.
    if (run > 255) return 0;
    pairBytes += 2;
    // The pair byte count goes into one byte of the header and must beat the raw row. For a 4-byte
    // row 00 00 00 FF the runs give 2 and then 4 bytes; 4 >= 4, so the row goes raw.
    if (pairBytes > 255 || pairBytes >= bytes) return 0;
    x += run;
  }
  return pairBytes;
}

bool AppendJbigBlock(uint8_t *rows, int bytesPerRow, int count, RasterBytes &out) {
  // Eight header bytes are held open at `mark` and filled only once the coded length is known. On
  // any failure the buffer goes back to `mark`.
  const size_t mark = out.size();
  out.resize(mark + 8);
  if (!AppendJbigEntity(rows, bytesPerRow, bytesPerRow * 8, count, out)) {
    out.resize(mark);
    return false;
  }
  const size_t coded = out.size() - mark - 8;
  // The 16-bit length counts the coded bytes plus 3. Oversized blocks are re-coded as two halves,
  // for example 255 rows as 127 and 128. A single row that still does not fit fails the whole
  // build.
  if (coded + 3 > 0xFFFF) {
    out.resize(mark);
    if (count == 1) return false;
    const int first = count / 2;
    return AppendJbigBlock(rows, bytesPerRow, first, out) &&
           AppendJbigBlock(rows + size_t(first) * size_t(bytesPerRow), bytesPerRow, count - first, out);
  }
  // The header pointer is taken only now, because coding may have moved the buffer.
  uint8_t *header = out.data() + mark;
  header[0] = 0x1F;
  header[1] = 0x28;
  header[2] = 0x4A;
  PutLe16(header + 3, static_cast<uint16_t>(coded + 3));
  PutLe16(header + 5, static_cast<uint16_t>(bytesPerRow * 8));
  header[7] = static_cast<uint8_t>(count);
  return true;
}

}  // namespace

std::optional<RasterBytes> BuildRasterBlocks(const BitImage &image) {
  // bytesPerRow must fit the 16-bit xL xH field.
  if (!Usable(image) || image.bytesPerRow > 0xFFFF) return std::nullopt;
  const size_t B = size_t(image.bytesPerRow);
  // Rounds up. Height 50 gives 3 blocks of 24, 24 and 2 rows, and 8 header bytes each.
  const size_t blocks = (size_t(image.height) + kRasterBlockRows - 1) / kRasterBlockRows;
  RasterBytes out(B * size_t(image.height) + blocks * 8);
  uint8_t *p = out.data();
  for (int y = 0; y < image.height; y += kRasterBlockRows) {
    const int rows = std::min(kRasterBlockRows, image.height - y);
    const uint8_t header[4] = {0x1D, 0x76, 0x30, 0x00};
    std::memcpy(p, header, 4);
    PutLe16(p + 4, static_cast<uint16_t>(B));
    PutLe16(p + 6, static_cast<uint16_t>(rows));
    // The block's rows are copied as one run of B x rows bytes starting at Row(y).
    std::memcpy(p + 8, image.Row(y), B * size_t(rows));
    p += 8 + B * size_t(rows);
  }
  return out;
}

std::optional<RasterBytes> BuildRunLengthRows(const BitImage &image) {
  // The length field holds 1 + B, so B may be at most 0xFFFE.
  if (!Usable(image) || image.bytesPerRow > 0xFFFF - 1) return std::nullopt;
  const int B = image.bytesPerRow;
  std::vector<int> pairBytes(size_t(image.height));
  size_t total = 0;
  // First pass: decide each row's form and add up the exact output size (6 header bytes plus the
  // payload).
  for (int y = 0; y < image.height; ++y) {
    pairBytes[y] = RunLengthPairBytes(image.Row(y), B);
    total += 6 + size_t(pairBytes[y] != 0 ? pairBytes[y] : B);
  }
  RasterBytes out(total);
  uint8_t *p = out.data();
  for (int y = 0; y < image.height; ++y) {
    const uint8_t *row = image.Row(y);
    const int m = pairBytes[y];
    p[0] = 0x1F;
    p[1] = 0x28;
    p[2] = 0x50;
    // For a raw row m is 0 and the length is 1 + B. A row of 10 zero bytes gives 1F 28 50 03 00
    // 02, then 00 0A.
    PutLe16(p + 3, static_cast<uint16_t>(1 + (m != 0 ? m : B)));
    p[5] = static_cast<uint8_t>(m);
    p += 6;
    if (m == 0) {
      std::memcpy(p, row, size_t(B));
      p += B;
      continue;
    }
    // Finds the same runs RunLengthPairBytes counted, so exactly m bytes are written.
    for (int x = 0; x < B;) {
      int run = 1;
      while (x + run < B && row[x + run] == row[x]) ++run;
      *p++ = row[x];
      *p++ = static_cast<uint8_t>(run);
      x += run;
    }
  }
  return out;
}

std::optional<RasterBytes> BuildJbigBlocks(BitImage &image) {
  // The width in dots (bytesPerRow x 8) must fit a 16-bit field.
  if (!Usable(image) || image.bytesPerRow > 0xFFFF / 8) return std::nullopt;
  RasterBytes out;
  // Thermal receipts code to a small fraction of their raw size; start there
  // and let the buffer grow for busier pictures.
  out.reserve(size_t(image.bytesPerRow) * size_t(image.height) / 4 + 1024);
  // Blocks are at most 255 rows because the row count is one header byte.
  for (int y = 0; y < image.height; y += kJbigBlockRows) {
    const int rows = std::min(kJbigBlockRows, image.height - y);
    if (!AppendJbigBlock(image.Row(y), image.bytesPerRow, rows, out)) return std::nullopt;
  }
  return out;
}

std::optional<RasterBytes> BuildPageGraphicsPair(const BitImage &image) {
  if (!Usable(image)) return std::nullopt;
  const uint64_t B = uint64_t(image.bytesPerRow);
  const uint64_t X = B * 8;
  // Height rounded up to a multiple of 8: 10 rows give Y = 16.
  const uint64_t Y = (uint64_t(image.height) + 7) / 8 * 8;
  // X and Y are 16-bit fields. The 32-bit length covers the image plus 10 bytes: the six function
  // bytes and X and Y.
  if (X > 0xFFFF || Y > 0xFFFF || B * Y + 10 > 0xFFFFFFFFu) return std::nullopt;
  // The buffer is zero-filled, so rows height..Y-1 stay white (a 1 bit is black). The size is 17
  // header bytes, B x Y data bytes and the 9-byte print command.
  RasterBytes out(size_t(B * Y + 26), 0);
  uint8_t *p = out.data();
  const uint8_t store[3] = {0x1D, 0x38, 0x4C};
  std::memcpy(p, store, 3);
  PutLe32(p + 3, static_cast<uint32_t>(B * Y + 10));
  const uint8_t function112[6] = {0x30, 0x70, 0x30, 0x01, 0x01, 0x31};
  std::memcpy(p + 7, function112, 6);
  PutLe16(p + 13, static_cast<uint16_t>(X));
  PutLe16(p + 15, static_cast<uint16_t>(Y));
  // Only the image's real rows are copied; the padding rows keep their zeros.
  std::memcpy(p + 17, image.bits.data(), size_t(B) * size_t(image.height));
  const uint8_t print[9] = {0x1D, 0x38, 0x4C, 0x02, 0x00, 0x00, 0x00, 0x30, 0x02};
  std::memcpy(p + 17 + B * Y, print, 9);
  return out;
}

std::optional<RasterBytes> BuildReceiptRasterCommands(BitImage &image, int compression) {
  switch (compression) {
    case ROLLWISE_COMPRESSION_NONE: return BuildRasterBlocks(image);
    case ROLLWISE_COMPRESSION_RUN_LENGTH: return BuildRunLengthRows(image);
    case ROLLWISE_COMPRESSION_JBIG: return BuildJbigBlocks(image);
    // Any other compression value builds nothing.
    default: return std::nullopt;
  }
}

}  // namespace rw
