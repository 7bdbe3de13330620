// Bit images wrapped in printer raster commands, plain and compressed. Each
// builder returns the whole command stream for one write, or nothing when
// the image does not fit the commands' size fields. The bit images' padding
// bits are expected to be clear already.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "imaging/bit_image.h"

namespace rw {

using RasterBytes = std::vector<uint8_t>;

// GS v 0 (1D 76 30 00 xL xH yL yH + rows) blocks of at most 24 rows.
std::optional<RasterBytes> BuildRasterBlocks(const BitImage &image);

// One 1F 28 50 command per row, each row as (value, count) pairs when that
// is shorter and no run exceeds 255, else as it stands.
std::optional<RasterBytes> BuildRunLengthRows(const BitImage &image);

// 1F 28 4A blocks of at most 255 rows, each carrying the block as its own
// JBIG entity 8 x bytes-per-row dots wide. Every block is coded once, straight
// into the growing output. A block whose coded data would not fit the 16-bit
// length field is split in halves until it does.
std::optional<RasterBytes> BuildJbigBlocks(BitImage &image);

// Page-mode graphics: GS 8 L store (function 112) of the image with its
// height rounded up to a multiple of 8 with white rows, then the print
// command for the stored graphics.
std::optional<RasterBytes> BuildPageGraphicsPair(const BitImage &image);

// The receipt raster commands for a ROLLWISE_COMPRESSION_* method: GS v 0
// blocks, run-length rows or JBIG blocks; nothing for any other method.
std::optional<RasterBytes> BuildReceiptRasterCommands(BitImage &image, int compression);

}  // namespace rw
