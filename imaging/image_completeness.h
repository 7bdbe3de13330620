// Whether encoded data holds every pixel its headers declare, checked before
// the general decoder sees it. That decoder does not report running out of
// data: it reads zeros past the end, or hands on pixels it never wrote (a
// JPEG frame without a scan comes back as whatever the heap held), and a few
// bytes of header would make it allocate and fill the largest picture
// allowed. Each check follows the decoder's own reading of the format, so
// that what it accepts is what the decoder will fill. (Binary PNM does not
// reach that decoder: pnm_reader.h reads it whole or not at all.)
#pragma once

#include <cstdint>
#include <span>

namespace rw {

// Windows bitmaps in the forms the general decoder reads (the 12-, 40-, 56-,
// 108- and 124-byte headers; 1 to 32 bits): every row from the pixel
// offset, the last one without its padding, and for palette pictures a
// palette entry for every index the pixels use.
bool BmpHoldsEveryPixel(std::span<const uint8_t> data);

// JPEG: a frame, every component given its first (DC) coefficients by some
// scan, every table a scan decodes with defined before it, each scan long
// enough for the smallest code its blocks can have and with all the restart
// markers its intervals need, and the end-of-image marker after it all.
bool JpegHoldsEveryPixel(std::span<const uint8_t> data);

// GIF: the first image's LZW data yields all its width x height pixels
// before it or the data ends.
bool GifHoldsEveryPixel(std::span<const uint8_t> data);

// PNG: the image data inflates to at least the filtered rows the header
// needs (every pass of an interlaced picture), and not far beyond them.
bool PngHoldsEveryPixel(std::span<const uint8_t> data);

}  // namespace rw
