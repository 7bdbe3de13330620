// Why a software barcode or QR code could not be drawn: each looks at the
// arguments of a call that failed and records the reason (invalid
// argument), so that the encoders themselves stay free of it.
#pragma once

#include <cstdint>

namespace rw {

void SetBarcodeRefusedReason(int symbology, int unitWidth, const char *text);
void SetQrRefusedReason(const char *text, int version, int level);
// A caller's pixel buffer that is missing or holds fewer than `needed` bytes.
// False when the buffer is fine.
bool SetPixelBufferReason(const void *pixels, int64_t size, int64_t needed);

}  // namespace rw
