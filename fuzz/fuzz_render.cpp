// Random byte streams into the virtual printer's print engine. The first
// byte chooses the chunk size, so that commands split at every boundary get
// exercised; no pictures are written.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sim/render/print_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  const size_t chunk = data[0] < 128 ? size : size_t(data[0] - 127);
  ++data;
  --size;
  rwsim::PrintEngine engine({384, ""}, [](const std::string &line) {
    if (line.empty() || line.front() != '{' || line.back() != '}') __builtin_trap();
  });
  for (size_t at = 0; at < size; at += chunk) engine.Feed(data + at, size - at < chunk ? size - at : chunk);
  engine.Flush();
  return 0;
}
