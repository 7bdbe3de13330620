// The encoded-picture entry: signature check, the decoders (libpng,
// libjpeg-turbo, giflib, our bitmap and PNM readers), then scaling and
// binarization to a small size.
//
// Uninitialised reads. The decoders are the system's prebuilt shared
// libraries, which MemorySanitizer cannot see into (it needs every library
// instrumented), so this target does without it: every small heap block is
// filled as it is allocated, with 00 on a first decoding and FF on a second,
// and the two results must agree. A picture built from memory the decoder
// never wrote differs between them; that covers the decoded picture itself,
// which is allocated uncleared. Blocks above 64 KiB come from fresh
// mappings, already zero, which calloc leaves as they are (a fill there would
// look like the decoder's fault), and stack memory is not covered this way.
//
// Build with clang (CC=clang CXX=clang++) and -DROLLWISE_BUILD_FUZZ=ON.
#include <sanitizer/allocator_interface.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "imaging/image_decoder.h"
#include "imaging/raster_pipeline.h"

namespace {

int fillByte = -1;  // -1: leave new blocks as the allocator gives them
constexpr size_t kLargestFilledBlock = size_t{64} << 10;

void FillNewBlock(const volatile void *block, size_t size) {
  if (fillByte >= 0 && size <= kLargestFilledBlock) std::memset(const_cast<void *>(block), fillByte, size);
}

void IgnoreFreedBlock(const volatile void *) {}  // the hooks install only as a pair

template <class Decode>
auto DecodeOverBothFills(Decode decode) {
  fillByte = 0x00;
  auto first = decode();
  fillByte = 0xFF;
  auto second = decode();
  fillByte = -1;
  if (first.has_value() != second.has_value()) std::abort();
  return std::pair(std::move(first), std::move(second));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  if (__sanitizer_install_malloc_and_free_hooks(FillNewBlock, IgnoreFreedBlock) == 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const auto [decoded, again] = DecodeOverBothFills([&] { return rw::DecodeWithGeneralDecoder(bytes); });
  if (decoded && !std::ranges::equal(decoded->Bytes(), again->Bytes())) std::abort();
  (void)rw::ProbeImageSize(bytes);
  const int method = static_cast<int>(size % 3);
  const auto [bits, bitsAgain] = DecodeOverBothFills([&] { return rw::BitImageFromEncodedImage(bytes, 13, 7, method); });
  if (bits && (bits->bytesPerRow != 2 || bits->bits.size() != 14)) std::abort();
  if (bits && bits->bits != bitsAgain->bits) std::abort();
  return 0;
}
