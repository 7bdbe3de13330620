/*
 * Parses the maintenance command-line settings into one process-wide MaintenanceConfig, and builds
 * maintenance services from it. Each option's apply writes straight into SharedMaintenanceConfig.
 * MakeMaintenanceService copies that config when it is called, so a setting applied after a
 * service was made does not reach that service. The log it gives each service prints results on
 * standard output. Problems always go to the error output, and routine notes only when verbose is
 * set.
 */
#include "sim/maintenance_options.h"

#include <fstream>
#include <iterator>

namespace rwsim {
namespace {

constexpr size_t kFlashLimit = 64u << 20;
constexpr size_t kDefaultFlashSize = 64u << 10;

// Base 0 takes 0x hex and leading-zero octal ("0x2F" is 47, "010" is 8). Trailing characters fail
// the used check, and empty or out-of-range text throws, which returns false.
bool Unsigned(const std::string &text, unsigned long max, unsigned long *value) {
  try {
    size_t used = 0;
    *value = std::stoul(text, &used, 0);
    return used == text.size() && *value <= max;
  } catch (...) {
    return false;
  }
}

bool Share(const std::string &text, double *value) {
  try {
    size_t used = 0;
    double v = std::stod(text, &used);
    // The negated range test also rejects NaN, which fails every comparison.
    if (used != text.size() || !(v >= 0.0 && v <= 1.0)) return false;
    *value = v;
    return true;
  } catch (...) {
    return false;
  }
}

bool LoadFlash(const std::string &path, std::vector<uint8_t> *flash) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::vector<uint8_t> bytes;
  char chunk[65536];
  // The gcount test keeps the last, partial chunk, where read fails but some bytes arrived.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    bytes.insert(bytes.end(), chunk, chunk + in.gcount());
    // On failure the current flash is left unchanged, because the swap happens only on success; an
    // empty file gives an empty flash.
    if (bytes.size() > kFlashLimit) return false;
  }
  flash->swap(bytes);
  return true;
}

// Without a flash image the flash holds a pattern that differs from one
// 256-byte block to the next, so misplaced reads show.
std::vector<uint8_t> PatternFlash() {
  std::vector<uint8_t> flash(kDefaultFlashSize);
  // Adding i >> 8 shifts each block: byte 0 is 0 and byte 256 is 1 (256 * 7 + 1 = 1793, which is 1
  // mod 256).
  for (size_t i = 0; i < flash.size(); ++i) flash[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
  return flash;
}

}  // namespace

MaintenanceConfig &SharedMaintenanceConfig() {
  // Built once on first use, with the pattern flash until --flash replaces it.
  static MaintenanceConfig config = [] {
    MaintenanceConfig c;
    c.flash = PatternFlash();
    return c;
  }();
  return config;
}

const std::vector<MaintenanceOption> &MaintenanceOptions() {
  static const std::vector<MaintenanceOption> options = {
      {"--flash", "FILE", "flash image served by flash reads (default: 64 KiB test pattern)",
       [](const std::string &a) { return LoadFlash(a, &SharedMaintenanceConfig().flash); }},
      {"--program-out", "FILE", "write each finished program update to FILE",
       [](const std::string &a) { return !a.empty() && (SharedMaintenanceConfig().programOut = a, true); }},
      {"--firmware-text", "TEXT", "answer to the communication test",
       [](const std::string &a) { return a.size() < 4096 && (SharedMaintenanceConfig().firmwareText = a, true); }},
      {"--serial-number", "TEXT", "serial number reported",
       [](const std::string &a) { return a.size() < 256 && (SharedMaintenanceConfig().serialNumber = a, true); }},
      {"--battery", "PERCENT", "battery level reported (default 85)",
       [](const std::string &a) {
         unsigned long v;
         return Unsigned(a, 100, &v) && (SharedMaintenanceConfig().batteryLevel = static_cast<int>(v), true);
       }},
      {"--drop", "SHARE", "drop this share (0..1) of maintenance replies",
       [](const std::string &a) { return Share(a, &SharedMaintenanceConfig().dropShare); }},
      {"--corrupt", "SHARE", "send this share (0..1) of maintenance replies with a wrong check",
       [](const std::string &a) { return Share(a, &SharedMaintenanceConfig().corruptShare); }},
      {"--delay", "MS", "hold every maintenance reply back this long",
       [](const std::string &a) {
         unsigned long v;
         return Unsigned(a, 600000, &v) && (SharedMaintenanceConfig().delayMs = static_cast<unsigned>(v), true);
       }},
      {"--pace", nullptr, "move pseudo-terminal bytes at the line rate, like a real serial line",
       [](const std::string &) { return SharedMaintenanceConfig().pace = true, true; }},
      {"--baud", "RATE", "line rate the pseudo-terminal starts at (default 9600)",
       [](const std::string &a) {
         unsigned long v;
         // 300..4000000 is the same range the service accepts for a baud rate command.
         return Unsigned(a, 4000000, &v) && v >= 300 && (SharedMaintenanceConfig().baudRate = static_cast<unsigned>(v), true);
       }},
      {"--seed", "N", "seed of the drop and corrupt choices (default 1)",
       [](const std::string &a) {
         unsigned long v;
         return Unsigned(a, 0xFFFFFFFFul, &v) && (SharedMaintenanceConfig().seed = static_cast<unsigned>(v), true);
       }},
      {"--ignore", "CMD", "never answer this maintenance command (e.g. 0x2F); may repeat",
       [](const std::string &a) {
         unsigned long v;
         return Unsigned(a, 0xFFFF, &v) && (SharedMaintenanceConfig().ignored.insert(static_cast<uint16_t>(v)), true);
       }},
      {"--boot-window", "MS", "answer stop-at-boot 'a' for this long after start and after each update",
       [](const std::string &a) {
         unsigned long v;
         return Unsigned(a, 86400000, &v) && (SharedMaintenanceConfig().bootWindowMs = static_cast<unsigned>(v), true);
       }},
      {"--boot-answers", "TEXT", "answers to successive 'a's while starting (default \"a\"; \"xa\": first x)",
       [](const std::string &a) {
         // Must be non-empty, since the service falls back to "a" only for an empty text.
         return !a.empty() && a.size() < 256 && (SharedMaintenanceConfig().bootAnswers = a, true);
       }},
  };
  return options;
}

std::unique_ptr<MaintenanceService> MakeMaintenanceService(Output &out, const std::string &transport) {
  // out is captured by reference and must outlive the service; verbose is read at each note, not
  // when the service is made.
  return std::make_unique<MaintenanceService>(
      SharedMaintenanceConfig(), [&out, transport](MaintenanceService::Note kind, const std::string &line) {
        if (kind == MaintenanceService::Note::Result)
          out.Line(line);
        else if (kind == MaintenanceService::Note::Problem || out.verbose)
          out.Error(transport + " maintenance: " + line);
      });
}

}  // namespace rwsim
