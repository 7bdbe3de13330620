// What the maintenance tests share: a virtual printer serving maintenance
// on UDP (and a pseudo-terminal when asked), handles on it, and records of
// the packets the library wrote and the progress it reported.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "codec/packet_stream_codec.h"
#include "base/clock.h"
#include "rollwise.h"
#include "support/vprinter_process.h"
#include "tests/support/temp_folder.h"

namespace rwtest {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

inline long long MsSince(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// A virtual printer with the maintenance service on a free UDP port.
class MaintenancePrinter : public VPrinterProcess {
 public:
  explicit MaintenancePrinter(std::vector<std::string> args = {}) : VPrinterProcess(WithUdp(std::move(args)), true) {}

  JX_HANDLE OpenUdp() { return JX_Proto_OpenUdp("127.0.0.1", 0, "127.0.0.1", Port("udp")); }
  // The device path of the --pty service.
  std::string PtyPath() const {
    for (const auto &line : Lines())
      if (line.rfind("pty ", 0) == 0) return line.substr(4);
    return {};
  }

 private:
  static std::vector<std::string> WithUdp(std::vector<std::string> args) {
    args.insert(args.begin(), {"--udp", "127.0.0.1:0"});
    return args;
  }
};

struct SentPacket {
  uint16_t cmd;
  uint32_t para;
  uint16_t length;
  rw::MonoTime at;  // on the library's clock, which a test may move
};

// Every write of every handle, while it lives; packets parsed from them.
class WrittenLog {
 public:
  WrittenLog() {
    Instance() = this;
    JX_Port_AddOnPortWrittenEvent(&OnWritten, nullptr);
  }
  ~WrittenLog() {
    JX_Port_RemoveOnPortWrittenEvent(&OnWritten);
    Instance() = nullptr;
  }
  std::vector<SentPacket> Packets() {
    std::lock_guard lock(mutex_);
    return packets_;
  }
  std::vector<SentPacket> Packets(uint16_t cmd) {
    std::vector<SentPacket> some;
    for (const auto &p : Packets())
      if (p.cmd == cmd) some.push_back(p);
    return some;
  }
  Bytes Raw() {
    std::lock_guard lock(mutex_);
    return raw_;
  }

 private:
  static WrittenLog *&Instance() {
    static WrittenLog *current = nullptr;
    return current;
  }
  static void OnWritten(JX_HANDLE, const unsigned char *bytes, int count, void *) {
    WrittenLog *log = Instance();
    if (log == nullptr) return;
    std::lock_guard lock(log->mutex_);
    log->raw_.insert(log->raw_.end(), bytes, bytes + count);
    for (int i = 0; i < count; ++i) {
      if (log->receiver_.Feed(bytes[i])) {
        const auto &p = log->receiver_.Packet();
        log->packets_.push_back({p.cmd, p.para, p.length, rw::Now()});
      }
    }
  }

  std::mutex mutex_;
  rw::PacketReceiver receiver_;
  std::vector<SentPacket> packets_;
  Bytes raw_;
};

// Progress texts as the operations report them.
struct ProgressLog {
  std::vector<std::pair<std::string, std::string>> reports;
  int cancelAfter = -1;  // sets *cancel once this many reports arrived
  int *cancel = nullptr;

  static void Callback(const char *stage, const char *progress, void *priv) {
    auto *self = static_cast<ProgressLog *>(priv);
    self->reports.emplace_back(stage, progress);
    if (self->cancel && static_cast<int>(self->reports.size()) == self->cancelAfter) *self->cancel = 1;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> t;
    for (const auto &r : reports) t.push_back(r.second);
    return t;
  }
};

inline Bytes Program(size_t n, uint8_t seed = 0x11) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 31 + (i >> 9));
  return b;
}

inline std::string TempFile(const std::string &name) {
  std::string path = rwtest::ProcessTempDir() + "rw_maint_" + std::to_string(::getpid()) + "_" + name;
  std::remove(path.c_str());
  return path;
}

inline Bytes ReadFile(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string &path, const Bytes &bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace rwtest
