// Helpers of the render tests: build printer byte streams, run them through
// the print engine into a fresh folder, and read the pictures back.
#pragma once

#include <gtest/gtest.h>
#include <stb_image.h>

extern "C" {
#include <jbig85.h>
}

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "sim/render/print_engine.h"
#include "tests/support/temp_folder.h"

namespace rendertest {

inline std::string LE16(int v) { return {char(v & 0xFF), char((v >> 8) & 0xFF)}; }
inline std::string BE16(int v) { return {char((v >> 8) & 0xFF), char(v & 0xFF)}; }
inline std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += char(b);
  return s;
}

// A picture read back from a PNG: one byte per dot, 1 = black.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> dots;
  bool Black(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height && dots[size_t(y) * width + x];
  }
  int Count(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += Black(x, y);
    return n;
  }
  // Smallest box [x0, x1) x [y0, y1) holding every black dot; all 0 when blank.
  struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  };
  Box Ink() const {
    Box box{width, height, 0, 0};
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (Black(x, y)) {
          box.x0 = std::min(box.x0, x);
          box.y0 = std::min(box.y0, y);
          box.x1 = std::max(box.x1, x + 1);
          box.y1 = std::max(box.y1, y + 1);
        }
    return box.x1 ? box : Box{};
  }
};

inline Picture ReadPng(const std::string &path) {
  Picture picture;
  int channels = 0;
  std::unique_ptr<unsigned char, void (*)(void *)> pixels(
      stbi_load(path.c_str(), &picture.width, &picture.height, &channels, 1), &stbi_image_free);
  if (!pixels) {
    ADD_FAILURE() << "cannot read " << path;
    return {};
  }
  picture.dots.resize(size_t(picture.width) * picture.height);
  for (size_t i = 0; i < picture.dots.size(); ++i) picture.dots[i] = pixels.get()[i] < 128;
  return picture;
}

// A fresh folder under the test's temporary folder, unique per call; it is
// removed with the last holder of the returned guard unless
// ROLLWISE_KEEP_RENDERS is set (to look at the pictures).
inline std::shared_ptr<const std::string> FreshDirGuard(const std::string &dir) {
  return std::shared_ptr<const std::string>(new std::string(dir), [](const std::string *path) {
    if (!std::getenv("ROLLWISE_KEEP_RENDERS")) {
      std::error_code ignored;
      std::filesystem::remove_all(*path, ignored);
    }
    delete path;
  });
}

inline std::string FreshDir() {
  static int counter = 0;
  const auto *info = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char &c : name)
    if (c == '/') c = '_';
  const std::filesystem::path dir =
      std::filesystem::path(rwtest::ProcessTempDir()) / ("render-" + name + "-" + std::to_string(++counter));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

// Value of "key": in a JSON line: the text of a number, true/false/null, or
// a string without its quotes. Empty when the key is missing.
inline std::string Field(const std::string &json, const std::string &key) {
  const std::string tag = "\"" + key + "\":";
  const size_t at = json.find(tag);
  if (at == std::string::npos) return {};
  size_t begin = at + tag.size();
  if (json[begin] == '"') {
    const size_t end = json.find('"', begin + 1);
    return json.substr(begin + 1, end - begin - 1);
  }
  size_t end = begin;
  while (end < json.size() && json[end] != ',' && json[end] != '}' && json[end] != ']') ++end;
  return json.substr(begin, end - begin);
}

struct Rendered {
  std::string dir;
  std::shared_ptr<const std::string> guard;
  std::vector<std::string> jobs;  // one JSON line each
  // The picture of job i (0-based).
  Picture PictureOf(size_t i) const {
    if (i >= jobs.size()) {
      ADD_FAILURE() << "no job " << i << " (" << jobs.size() << " jobs)";
      return {};
    }
    return ReadPng(Field(jobs[i], "file"));
  }
};

// Feeds `stream` in chunks of `chunk` bytes, then flushes.
inline Rendered Render(const std::string &stream, int width = 576, size_t chunk = 0) {
  Rendered run;
  run.dir = FreshDir();
  run.guard = FreshDirGuard(run.dir);
  rwsim::EngineOptions options;
  options.widthDots = width;
  options.outDir = run.dir;
  rwsim::PrintEngine engine(options, [&](const std::string &line) { run.jobs.push_back(line); });
  const auto *bytes = reinterpret_cast<const uint8_t *>(stream.data());
  if (chunk == 0) chunk = stream.size() ? stream.size() : 1;
  for (size_t at = 0; at < stream.size(); at += chunk) engine.Feed(bytes + at, std::min(chunk, stream.size() - at));
  engine.Flush();
  return run;
}

// What a program printed, a line each (newlines kept), and how it ended.
struct ProgramRun {
  std::vector<std::string> lines;
  int status = -1;  // as pclose reports it
};

inline ProgramRun RunProgram(const std::string &command) {
  ProgramRun run;
  std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen(command.c_str(), "r"), &pclose);
  if (!pipe) return run;
  char line[65536];
  while (std::fgets(line, sizeof line, pipe.get())) run.lines.push_back(line);
  run.status = pclose(pipe.release());
  return run;
}

// The texts zbarimg decodes from a picture, one per symbol ("TYPE:data").
inline std::vector<std::string> Zbar(const std::string &png) {
  std::vector<std::string> found;
  const std::string command = "zbarimg -q " + png + " 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen(command.c_str(), "r"), &pclose);
  if (!pipe) return found;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe.get())) {
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    found.push_back(text);
  }
  return found;
}

// A bit image as the printer commands carry it.
struct Image {
  int bytesPerRow = 0, rows = 0;
  std::string bits;  // most significant bit leftmost, 1 = black
  bool Black(int x, int y) const { return (uint8_t(bits[size_t(y) * bytesPerRow + x / 8]) >> (7 - x % 8)) & 1; }
  std::string Rows(int first, int count) const { return bits.substr(size_t(first) * bytesPerRow, size_t(count) * bytesPerRow); }
};

// Noise with long white and black runs, so that every row form gets used.
inline Image TestImage(int bytesPerRow, int rows) {
  Image image{bytesPerRow, rows, std::string(size_t(bytesPerRow) * rows, '\0')};
  std::mt19937 random(7);
  for (int y = 0; y < rows; ++y)
    for (int b = 0; b < bytesPerRow; ++b) {
      const int kind = int((random() >> 4) % 4);
      image.bits[size_t(y) * bytesPerRow + b] = char(kind == 0 ? 0x00 : kind == 1 ? 0xFF : random() & 0xFF);
    }
  return image;
}

// Dots of the picture's region at (x0, y0) that differ from the image drawn
// at `scale`.
inline int WrongDots(const Picture &p, const Image &image, int x0, int y0, int scale = 1) {
  int wrong = 0;
  for (int y = 0; y < image.rows * scale; ++y)
    for (int x = 0; x < image.bytesPerRow * 8 * scale; ++x)
      wrong += p.Black(x0 + x, y0 + y) != image.Black(x / scale, y / scale);
  return wrong;
}

inline int BlackDots(const Image &image) {
  int ones = 0;
  for (char c : image.bits) ones += __builtin_popcount(uint8_t(c));
  return ones;
}

// JBIG (T.85) data of some rows, coded by JBIG-KIT with no options.
inline void CollectJbig(unsigned char *start, size_t len, void *file) {
  static_cast<std::string *>(file)->append(reinterpret_cast<char *>(start), len);
}

inline std::string Jbig(const Image &image, int first, int rows) {
  std::string out;
  jbg85_enc_state state;
  jbg85_enc_init(&state, unsigned(image.bytesPerRow * 8), unsigned(rows), &CollectJbig, &out);
  jbg85_enc_options(&state, 0, 0, -1);
  std::string copy = image.Rows(first, rows);
  auto *bits = reinterpret_cast<unsigned char *>(copy.data());
  for (int y = 0; y < rows; ++y)
    jbg85_enc_lineout(&state, bits + y * image.bytesPerRow, y > 0 ? bits + (y - 1) * image.bytesPerRow : nullptr,
                      y > 1 ? bits + (y - 2) * image.bytesPerRow : nullptr);
  return out;
}

inline bool HaveZbar() { return std::system("command -v zbarimg >/dev/null 2>&1") == 0; }

}  // namespace rendertest
