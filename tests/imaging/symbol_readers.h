// Independent readers for the symbols we draw: zbarimg decodes pictures,
// zint --dump gives reference module rows. Both are outside programs, so a
// fault of ours cannot hide in a shared helper.
#pragma once

#include <stb_image_write.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace symtest {

inline bool HaveProgram(const char *name) {
  std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

#define SKIP_WITHOUT(program)                                                  \
  do {                                                                         \
    if (!symtest::HaveProgram(program)) GTEST_SKIP() << program " is not installed"; \
  } while (0)

// Standard output of a shell command, or nothing when it could not run.
inline std::optional<std::string> Capture(const std::string &command) {
  FILE *pipe = popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string out;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
  pclose(pipe);
  return out;
}

// 8-bit grey picture, 0 black, 255 white.
struct Grey {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
};

// Pixels equal to `dark` become black, all others white; the picture is
// enlarged `scale` times and framed with `quiet` white pixels (after scaling).
inline Grey FromPixels(const uint32_t *pixels, int width, int height, uint32_t dark, int quiet, int scale = 1) {
  Grey g;
  g.width = width * scale + 2 * quiet;
  g.height = height * scale + 2 * quiet;
  g.pixels.assign(size_t(g.width) * g.height, 255);
  for (int y = 0; y < height * scale; ++y)
    for (int x = 0; x < width * scale; ++x)
      if (pixels[size_t(y / scale) * width + x / scale] == dark)
        g.pixels[size_t(y + quiet) * g.width + x + quiet] = 0;
  return g;
}

inline Grey FromGreyBytes(const uint8_t *bytes, int width, int height, int quiet) {
  Grey g;
  g.width = width + 2 * quiet;
  g.height = height + 2 * quiet;
  g.pixels.assign(size_t(g.width) * g.height, 255);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) g.pixels[size_t(y + quiet) * g.width + x + quiet] = bytes[size_t(y) * width + x];
  return g;
}

// What zbarimg reads in the picture: the data of each symbol followed by a
// newline (add-ons come out as symbols of their own). Empty when it finds
// nothing.
inline std::string ZbarRead(const Grey &picture, const std::string &options = "") {
  const rwtest::TempFolder folder("rollwise-symbol");
  const std::string path = folder / "symbol.png";
  if (!stbi_write_png(path.c_str(), picture.width, picture.height, 1, picture.pixels.data(), picture.width))
    return "<png not written>";
  auto out = Capture("zbarimg --nodbus --raw -q " + options + " " + path + " 2>/dev/null");
  return out.value_or("<zbarimg did not run>");
}

// The module row zint draws for a symbol, as '1' (bar) and '0' (space)
// characters, from `zint --dump`; trailing spaces are not part of the dump.
inline std::string ZintModules(const std::string &arguments) {
  auto out = Capture("zint --dump " + arguments + " 2>/dev/null");
  std::string bits;
  if (!out) return bits;
  for (char c : *out) {
    if (c == '\n') break;
    int v = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (v < 0) continue;
    for (int b = 3; b >= 0; --b) bits += ((v >> b) & 1) ? '1' : '0';
  }
  while (!bits.empty() && bits.back() == '0') bits.pop_back();
  return bits;
}

// Single quotes for a shell word.
inline std::string Quoted(const std::string &text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace symtest
