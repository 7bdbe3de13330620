// Random byte streams into the virtual printer's command framer, which
// decides where a maintenance packet or a real-time command may begin. The
// first byte chooses the chunk size: where the framer stops must not depend
// on how the bytes arrive.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/command_framer.h"

namespace {

std::vector<size_t> Stops(const uint8_t *data, size_t size, size_t chunk) {
  rwsim::CommandFramer framer;
  std::vector<size_t> stops;
  size_t at = 0;
  while (at < size) {
    const size_t end = size - at < chunk ? size : at + chunk;
    const size_t passed = framer.PassOver(data + at, end - at);
    if (passed > end - at) __builtin_trap();
    at += passed;
    if (at < end) {
      stops.push_back(at);
      framer.Take(data + at, 1);
      ++at;
    }
  }
  return stops;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  const size_t chunk = data[0] % 16 + 1;
  ++data;
  --size;
  if (Stops(data, size, chunk) != Stops(data, size, size ? size : 1)) __builtin_trap();
  return 0;
}
