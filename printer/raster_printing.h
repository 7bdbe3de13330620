// Printing bit images on a receipt printer in standard mode, shared by the
// raster image functions and the QR code printed as an image.
#pragma once

#include "imaging/bit_image.h"
#include "imaging/raster_pipeline.h"
#include "sdk/handle.h"

namespace rw {

// True for the compression methods below; false, with the reason, otherwise.
bool KnownCompression(int compression);

// Builds the raster commands of `compression` (0 GS v 0 blocks, 1 run-length
// rows, 2 JBIG blocks) for an image whose padding bits are clear and writes
// them in one write through the handle's port. True when every byte went
// out; nothing is sent when the commands cannot be built.
bool PrintBitImageAsRaster(Handle &h, BitImage &image, int compression);

// Caller pixels at their own size, as JX_Pos_PrintRasterImageFromPixels.
bool PrintPixelsAsRaster(Handle &h, const PixelSource &source, int binarization, int compression);

}  // namespace rw
