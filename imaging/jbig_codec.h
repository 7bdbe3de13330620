// JBIG (ITU-T T.85) coding of bit images through JBIG-KIT's T.85 codec.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "imaging/bit_image.h"

namespace rw {

// Appends one T.85 bi-level image entity of `height` rows, `width` dots wide,
// read `bytesPerRow` bytes apart from `rows`, to `out`: the 20-byte header
// (stripes of 128 rows, template offsets up to 127, no typical prediction,
// fixed height) and the coded stripes. The encoder clears the bits past
// `width` in each row's last byte, which is why the rows are writable.
// False (with `out` as it was) when width is 0 or wider than the rows.
bool AppendJbigEntity(uint8_t *rows, int bytesPerRow, int width, int height, std::vector<uint8_t> &out);

// The whole bit image as one entity, `image.width` dots wide.
std::optional<std::vector<uint8_t>> CompressBitImageToJbig(BitImage &image);

// Decoded JBIG data: width = XD, height = YD, bytesPerRow = (XD + 7) / 8.
// With `keepBits` false only the size is learned and `bits` stays empty.
// Nothing for data that is cut, corrupt, wider than the decoder's 4096-byte
// line memory allows (10920 dots), or larger than kMaxImagePixels with each
// row counted in whole bytes.
std::optional<BitImage> DecodeJbig(std::span<const uint8_t> data, bool keepBits);

}  // namespace rw
