// rollwise print against receiptline's own command generation, side by
// side in one run: a 40-line receipt document with a QR code and a picture
// 576 dots wide becomes printer bytes (a) in this process, as rollwise
// print makes them, (b) in node, by receiptline.transform; and the whole
// `rollwise print` process into a file: address is timed from start to
// exit. Targets: (a) at least 5 times faster than (b), the process under
// 20 ms.
#include <fcntl.h>
#include <spawn.h>
#include <stb/stb_image_write.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/side_by_side.h"
#include "cli/markup/parser.h"
#include "cli/markup/sink.h"
#include "cli/printer_sink.h"
#include "rollwise.h"

extern char **environ;

namespace {

// Standard base64: each 3 input bytes become 4 characters of 6 bits each; a 4-byte input gives one
// full group plus "xx==", 8 characters in all.
std::string Base64(const std::string &bytes) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = unsigned(uint8_t(bytes[i])) << 16 | unsigned(uint8_t(bytes[i + 1])) << 8 | uint8_t(bytes[i + 2]);
    for (int k = 18; k >= 0; k -= 6) out += kAlphabet[(v >> k) & 63];
  }
  // One or two bytes are left over: they are padded to 24 bits and finished with '=' signs.
  if (i < bytes.size()) {
    unsigned v = unsigned(uint8_t(bytes[i])) << 16;
    if (i + 1 < bytes.size()) v |= unsigned(uint8_t(bytes[i + 1])) << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    // With two bytes left the third character comes from bits 6-11 and one '=' follows; with one
    // byte left, two '=' follow.
    out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// A shop logo of 576 x 96 dots: a grey gradient with dark bars and a ring.
std::string LogoPng() {
  const int w = 576, h = 96;
  std::vector<unsigned char> grey(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Dots within 5 of a circle of radius 36 around (80, 48) form the ring.
      const double ring = std::abs(std::hypot(x - 80.0, y - 48.0) - 36.0);
      // The grey falls from 255 at the left edge to 255 - 159 = 96 at x = 575.
      unsigned char v = (unsigned char)(255 - x * 160 / w);
      // The bars are the even-numbered 24-dot columns between x 200 and 520, for y from 21 to 75.
      if (ring < 5 || (x > 200 && x < 520 && (x / 24) % 2 == 0 && y > 20 && y < 76)) v = 0;
      grey[size_t(y) * w + x] = v;
    }
  std::string png;
  // The PNG is written as one grey channel with a row stride of w; the callback appends each chunk
  // the encoder hands over to `png`.
  stbi_write_png_to_func(
      [](void *context, void *data, int size) {
        static_cast<std::string *>(context)->append(static_cast<const char *>(data), size_t(size));
      },
      &png, w, h, 1, grey.data(), w);
  return png;
}

std::string Receipt() {
  std::string doc = "{image:" + Base64(LogoPng()) + "}\n";
  doc += "\"ROLLWISE MARKET\"\n1-2-3 Harbour Street\n{width: * 4 10}\n-\n|ITEM|QTY|AMOUNT|\n-\n";
  const char *items[] = {"Apples",   "Bread",   "Cheese",    "Dates",  "Eggs (dozen)", "Flour 1 kg",
                         "Grapes",   "Honey",   "Ice cream", "Jam",    "Kale",         "Lemons",
                         "Milk 1 l", "Noodles", "Olive oil", "Pears",  "Quinoa",       "Rice 2 kg",
                         "Salt",     "Tea",     "Udon",      "Vinegar"};
  int line = 0;
  for (const char *item : items) {
    char text[128];
    std::snprintf(text, sizeof text, "%s | %d| %d.%02d\n", item, 1 + line % 3, 1 + line * 7 % 20, line * 13 % 100);
    doc += text;
    ++line;
  }
  doc += "-\n^TOTAL | | ^123.45\nCASH | | 150.00\nCHANGE | | 26.55\n{width: auto}\n-\n";
  doc += "Thank you for shopping with us\n_Keep this receipt_\n";
  doc += "{code: https://example.com/r/2026-0042; option: qrcode, 4, m}\nReceipt 2026-0042\n=\n";
  return doc;
}

// Parses, lays out and makes the printer bytes, as rollwise print does.
size_t MakeBytes(const std::string &doc) {
  // A fresh buffer is opened on every call, so each timed document also pays for an open and a
  // close.
  JX_HANDLE buffer = JX_Port_OpenMemoryBuffer(64 << 20);
  std::vector<rwcli::markup::Error> errors;
  const auto lines = rwcli::markup::ParseDocument(doc, &errors);
  rwcli::PrinterSink sink(buffer);
  rwcli::markup::Layout(lines, 48, &sink);
  // A count of 0 means the parser reported errors or the sink failed.
  const size_t made = errors.empty() && !sink.Failure() ? size_t(JX_Port_GetMemoryBufferDataLength(buffer)) : 0;
  JX_Port_Close(buffer);
  return made;
}

struct ProcessTime {
  double wallMs, cpuMs;
  int exit;
};

// argv needs non-const char pointers, so the arguments are copied first. The child's stdout goes
// to /dev/null, and wait4 returns the child's user and system CPU along with its status. The exit
// value is -1 when the child did not exit normally.
ProcessTime RunOnce(const std::vector<std::string> &args) {
  std::vector<char *> argv;
  std::vector<std::string> copy = args;
  for (std::string &a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const double cpu =
      (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
  return {wall, cpu, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  // For an even count this picks the upper middle value, e.g. index 2 of 4. Callers check for an
  // empty vector before calling.
  return v[v.size() / 2];
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  // The process id in the folder name keeps concurrent runs apart.
  const fs::path dir = fs::temp_directory_path() / ("bench-cli-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string docPath = (dir / "receipt.receipt").string();
  const std::string doc = Receipt();
  std::ofstream(docPath) << doc;
  bool met = true;
  std::printf("bench_cli: a receipt document of %zu lines (%zu bytes) with a QR code and a 576-dot picture\n",
              size_t(std::count(doc.begin(), doc.end(), '\n')), doc.size());

  // (a) in this process, CPU time per document.
  const size_t bytes = MakeBytes(doc);
  std::vector<double> ours;
  // 25 rounds of 4 documents each. Every round records its per-document average, and the median of
  // the 25 damps outliers.
  for (int round = 0; round < 25; ++round) {
    const double start = bench::CpuMs();
    for (int i = 0; i < 4; ++i) MakeBytes(doc);
    ours.push_back((bench::CpuMs() - start) / 4);
  }
  const double oursMs = Median(ours);

  // (b) receiptline in node, on the same document.
  const std::string script = std::string(ROLLWISE_SOURCE_DIR) + "/bench/node/receiptline_transform.mjs";
  // stderr is merged in so that, on failure, node's first line of error text is what gets printed.
  const std::string command = "node '" + script + "' '" + docPath + "' 2>&1";
  double theirsMs = 0;
  size_t theirBytes = 0;
  if (FILE *node = ::popen(command.c_str(), "r")) {
    char line[512] = "";
    // The script must print one JSON line; the wall value is skipped by %*f, and both cpu and
    // bytes must parse.
    if (std::fgets(line, sizeof line, node) &&
        std::sscanf(line, "{\"cpu\":%lf,\"wall\":%*f,\"bytes\":%zu}", &theirsMs, &theirBytes) == 2) {
    } else {
      std::printf("  receiptline could not run (%s); install bench/node with npm ci\n", line);
    }
    ::pclose(node);
  }
  // theirsMs stays 0 when node could not run; the comparison is then skipped and does not affect
  // `met`.
  if (theirsMs > 0) {
    met &= bench::Report("document to printer bytes (CPU per document)", "receiptline.transform (node)",
                         {oursMs, theirsMs}, 5.0);
    std::printf("  bytes made: ours %zu, receiptline %zu\n", bytes, theirBytes);
  }

  // The whole program, start to exit, into a file: address.
  const std::string cli = std::string(ROLLWISE_BINARY_DIR) + "/cli/rollwise";
  const std::vector<std::string> args = {cli, "-p", "file:" + (dir / "out.bin").string(), "print", docPath};
  std::vector<double> wall, cpu;
  // The first run is not timed, so file caches are already warm for the measured runs.
  RunOnce(args);
  for (int i = 0; i < 30; ++i) {
    const ProcessTime t = RunOnce(args);
    // The first failing run ends the loop and fails the benchmark.
    if (t.exit != 0) {
      std::printf("  rollwise print failed (exit %d)\n", t.exit);
      met = false;
      break;
    }
    wall.push_back(t.wallMs);
    cpu.push_back(t.cpuMs);
  }
  if (!wall.empty()) {
    const double w = Median(wall);
    std::printf("  %-44s %8.2f ms wall, %.2f ms CPU (median of %zu; target < 20 ms)%s\n",
                "rollwise print process, start to exit", w, Median(cpu), wall.size(), w < 20 ? "" : "  MISSED");
    met &= w < 20;
  }
  fs::remove_all(dir);
  return met ? 0 : 1;
}
