// Whether encoded BMP and GIF data holds every pixel its headers declare,
// checked before stb_image sees it. That decoder does not report running out
// of data: it reads zeros past the end, or hands on pixels it never wrote,
// and a few bytes of header would make it allocate and fill the largest
// picture allowed. Each check follows the decoder's own reading of the
// format, so that what it accepts is what the decoder will fill. (PNG and
// JPEG go to libraries that report short and corrupt data themselves, and
// pnm_reader.h reads binary PNM whole or not at all.)
#pragma once

#include <cstdint>
#include <span>

namespace rw {

// Windows bitmaps in the forms stb_image reads (the 12-, 40-, 56-,
// 108- and 124-byte headers; 1 to 32 bits): every row from the pixel
// offset, the last one without its padding, and for palette pictures a
// palette entry for every index the pixels use.
bool BmpHoldsEveryPixel(std::span<const uint8_t> data);

// GIF: the first image's LZW data yields all its width x height pixels
// before it or the data ends.
bool GifHoldsEveryPixel(std::span<const uint8_t> data);

}  // namespace rw
