// Raster printing speed, side by side with the JavaScript receipt encoder on
// the same pixels, and the cost of JBIG blocks against one plain T.85 encode.
#include <unistd.h>

extern "C" {
#include <jbig85.h>
}

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "imaging/raster_blocks.h"
#include "imaging/raster_pipeline.h"
#include "rollwise.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int kWidth = 576;
constexpr int kHeight = 1600;

// A photo-like test card: smooth gradients, rings and a soft-edged
// translucent band, so every method has real work on every row.
std::vector<uint8_t> TestCard() {
  std::vector<uint8_t> rgba(size_t(kWidth) * kHeight * 4);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      uint8_t *p = &rgba[(size_t(y) * kWidth + x) * 4];
      const double dx = x - kWidth / 2.0, dy = y - kHeight / 3.0;
      const double ring = 0.5 + 0.5 * std::sin(std::sqrt(dx * dx + dy * dy) / 9.0);
      p[0] = uint8_t(255.0 * x / kWidth);
      p[1] = uint8_t(255.0 * ring);
      p[2] = uint8_t(255.0 * y / kHeight);
      p[3] = (y / 200) % 3 == 1 ? uint8_t(128 + 127 * std::sin(x / 40.0)) : 255;
    }
  }
  return rgba;
}

double CpuMs() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Median wall and CPU milliseconds of `rounds` runs. The machine is shared,
// so the comparisons use CPU time, which other processes do not inflate.
struct Timing {
  double wall, cpu;
};

Timing Median(const std::function<void()> &run, int rounds) {
  run();  // warm caches and allocator
  std::vector<double> wall, cpu;
  for (int i = 0; i < rounds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const double startCpu = CpuMs();
    run();
    cpu.push_back(CpuMs() - startCpu);
    wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(wall.begin(), wall.end());
  std::sort(cpu.begin(), cpu.end());
  return {wall[wall.size() / 2], cpu[cpu.size() / 2]};
}

// The JavaScript side: timings of 'bayer' and 'floydsteinberg', or negative
// ones when node or its packages are missing.
std::pair<Timing, Timing> NodeTimes(const std::vector<uint8_t> &rgba) {
  const Timing none{-1, -1};
  const std::string dir = ROLLWISE_SOURCE_DIR "/bench/node";
  if (access((dir + "/node_modules/@point-of-sale/receipt-printer-encoder").c_str(), R_OK) != 0) {
    std::printf("  (JavaScript encoder not installed under bench/node: comparison skipped)\n");
    return {none, none};
  }
  const rwtest::TempFolder folder("rollwise-bench-raster");
  const std::string path = folder / "pixels.rgba";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(rgba.data()), std::streamsize(rgba.size()));
  const std::string command = "node '" + dir + "/raster_encoder.mjs' '" + path + "' " + std::to_string(kWidth) + " " +
                              std::to_string(kHeight);
  std::string json;
  if (FILE *pipe = popen(command.c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, pipe)) json += buf;
    pclose(pipe);
  }
  auto field = [&](const char *name) {
    const std::string head = std::string("\"") + name + "\":{\"cpu\":";
    const size_t at = json.find(head);
    if (at == std::string::npos) return none;
    const char *cpu = json.c_str() + at + head.size();
    const char *wall = std::strstr(cpu, "\"wall\":");
    return wall ? Timing{std::atof(wall + 7), std::atof(cpu)} : none;
  };
  const Timing bayer = field("bayer"), floyd = field("floydsteinberg");
  if (bayer.cpu <= 0 || floyd.cpu <= 0) std::printf("  (JavaScript encoder gave no figures: %s)\n", json.c_str());
  return {bayer, floyd};
}

// One T.85 encode of the rows with JBIG-KIT, output appended to a vector as
// any caller would keep it.
void PlainT85Encode(rw::BitImage &image, std::vector<uint8_t> &out) {
  out.clear();
  jbg85_enc_state s;
  jbg85_enc_init(&s, image.width, image.height,
                 [](unsigned char *start, size_t len, void *file) {
                   auto *o = static_cast<std::vector<uint8_t> *>(file);
                   o->insert(o->end(), start, start + len);
                 },
                 &out);
  jbg85_enc_options(&s, 0, 0, -1);
  for (int y = 0; y < image.height; ++y) {
    uint8_t *line = image.Row(y);
    jbg85_enc_lineout(&s, line, y >= 1 ? line - image.bytesPerRow : line, y >= 2 ? line - 2 * image.bytesPerRow : line);
  }
}

}  // namespace

int main() {
  bool met = true;
  const std::vector<uint8_t> rgba = TestCard();
  JX_HANDLE memory = JX_Port_OpenMemoryBuffer(1 << 24);

  auto print = [&](int method) {
    return Median(
        [&] {
          JX_Port_ClearMemoryBufferData(memory);
          if (JX_Pos_PrintRasterImageFromPixels(memory, rgba.data(), int(rgba.size()), kWidth, kHeight, kWidth * 4, 7,
                                                method, 0) != 1) {
            std::fprintf(stderr, "print failed\n");
            std::exit(2);
          }
        },
        21);
  };
  const Timing ours0 = print(0), ours2 = print(2);
  const auto [bayer, floyd] = NodeTimes(rgba);

  std::printf("576x1600 RGBA -> GS v 0 in a memory buffer; CPU ms (wall ms), medians of 21 and, for JavaScript, 15\n");
  auto report = [&](const char *ours, const Timing &mine, const char *theirs, const Timing &js, double target) {
    std::printf("  %-27s %7.2f (%7.2f)", ours, mine.cpu, mine.wall);
    if (js.cpu > 0) {
      const double ratio = js.cpu / mine.cpu;
      std::printf("   receipt-printer-encoder %-16s %7.2f (%7.2f)   ratio %.1fx (target >= %.0fx; wall %.1fx)%s", theirs,
                  js.cpu, js.wall, ratio, target, js.wall / mine.wall, ratio >= target ? "" : "  MISSED");
      met = met && ratio >= target;
    }
    std::printf("\n");
  };
  report("ordered dither (method 0):", ours0, "'bayer':", bayer, 10);
  report("error diffusion (method 2):", ours2, "'floydsteinberg':", floyd, 5);
  JX_Port_Close(memory);

  // (b) JBIG blocks of the error-diffused picture against one plain encode.
  rw::PixelSource source{rgba.data(), int64_t(rgba.size()), kWidth, kHeight, kWidth * 4, rw::kPixelRgba32};
  rw::BitImage image = *rw::PrintableBitImageFromPixels(source, 2);
  std::vector<uint8_t> plainOut;
  size_t blockBytes = 0;
  // Interleave the two so that neither gains from the machine's mood.
  std::vector<double> plain, blocks;
  for (int round = 0; round < 5; ++round) {
    plain.push_back(Median([&] { PlainT85Encode(image, plainOut); }, 9).cpu);
    blocks.push_back(Median([&] { blockBytes = rw::BuildJbigBlocks(image)->size(); }, 9).cpu);
  }
  std::sort(plain.begin(), plain.end());
  std::sort(blocks.begin(), blocks.end());
  const double plainMs = plain[2], blocksMs = blocks[2];
  const double ratio = blocksMs / plainMs;
  std::printf("JBIG blocks of a 576x1600 bit image: %.2f CPU ms (%zu bytes); one plain T.85 encode: %.2f CPU ms (%zu bytes)\n",
              blocksMs, blockBytes, plainMs, plainOut.size());
  std::printf("  cost ratio %.2f (target <= 1.2)%s\n", ratio, ratio <= 1.2 ? "" : "  MISSED");
  met = met && ratio <= 1.2;
  return met ? 0 : 1;
}
