// One random byte stream read by the virtual printer's transport (the
// command framer) and by its print engine (the interpreter): both must find
// commands beginning at the same bytes, or a real-time request inside one
// command's arguments gets answered (or a real one ignored). The first byte
// chooses the chunk size the transport gets the stream in: where the framer
// stops must not depend on how the bytes arrive either.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/command_framer.h"
#include "sim/render/interpreter.h"

namespace {

// Offsets where the interpreter begins a command, up to where the data ends
// inside one (returned in `decided`).
std::vector<size_t> InterpreterStarts(const uint8_t *data, size_t size, size_t *decided) {
  rwsim::Interpreter interpreter({384, ""}, nullptr);
  std::vector<size_t> starts;
  size_t at = 0;
  while (at < size) {
    const auto step = interpreter.Step(data + at, size - at, false);
    if (step.used == 0) break;
    if (rwsim::BeginsCommand(data[at])) starts.push_back(at);
    at += step.used;
  }
  *decided = at;
  return starts;
}

bool Watched(uint8_t b) { return b == 0x03 || b == 0x10 || b == 0x1F; }

// Offsets where the framer, taking every byte, says a command begins.
std::vector<size_t> FramerStarts(const uint8_t *data, size_t size) {
  rwsim::CommandFramer framer;
  std::vector<size_t> starts;
  size_t seen = 0;  // every byte is seen once, in order
  framer.Take(data, size, [&](uint8_t byte, bool atStart) {
    if (atStart && rwsim::BeginsCommand(byte)) starts.push_back(seen);
    ++seen;
  });
  return starts;
}

// The watched bytes the transport is shown where a command begins when the
// stream comes in chunks: passed over where the framer allows, taken byte
// by byte where it stops.
std::vector<uint8_t> Shown(const uint8_t *data, size_t size, size_t chunk) {
  rwsim::CommandFramer framer;
  std::vector<uint8_t> shown;
  const rwsim::CommandFramer::Visit look = [&](uint8_t byte, bool atStart) {
    if (atStart && Watched(byte)) shown.push_back(byte);
  };
  size_t at = 0;
  while (at < size) {
    const size_t end = size - at < chunk ? size : at + chunk;
    const size_t passed = framer.PassOver(data + at, end - at);
    if (passed > end - at) __builtin_trap();
    at += passed;
    if (at < end) framer.Take(data + at++, 1, look);
  }
  return shown;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  const size_t chunk = data[0] % 16 + 1;
  ++data;
  --size;
  size_t decided = 0;
  const std::vector<size_t> interpreted = InterpreterStarts(data, size, &decided);
  const std::vector<size_t> framed = FramerStarts(data, size);
  const auto cut = std::lower_bound(framed.begin(), framed.end(), decided);
  if (std::vector<size_t>(framed.begin(), cut) != interpreted) __builtin_trap();
  // The transport is shown every watched byte that begins a command, and
  // nothing else, however the bytes arrive.
  std::vector<uint8_t> expected;
  for (size_t at : framed)
    if (Watched(data[at])) expected.push_back(data[at]);
  if (Shown(data, size, chunk) != expected) __builtin_trap();
  return 0;
}
