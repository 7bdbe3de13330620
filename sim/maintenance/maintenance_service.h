// The virtual printer's maintenance side, independent of any transport:
// request bytes go in, reply bytes come out. It answers the communication
// test, baud rate changes, flash reads from a flash image, the program
// update (begin, data in order, finish), battery level, serial number and
// clear parameters, and the 'a' of a printer that is starting. Fault
// settings drop or corrupt a share of the replies.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "codec/packet_stream_codec.h"

namespace rwsim {

struct MaintenanceConfig {
  std::string firmwareText = "rollwise-vprinter " ROLLWISE_VERSION_TEXT " PaketSize:256";
  std::vector<uint8_t> flash;     // the flash image served by reads
  std::string programOut;         // where a finished program is written
  std::string serialNumber = "RWVP00000001";
  int batteryLevel = 85;
  double dropShare = 0.0;         // of the replies, 0..1
  double corruptShare = 0.0;      // of the replies, 0..1: sent with a wrong check
  unsigned delayMs = 0;           // every reply waits this long (transports)
  bool pace = false;              // a pseudo-terminal moves bytes at its line rate
  unsigned baudRate = 9600;       // the line rate a pseudo-terminal starts at
  unsigned seed = 1;
  std::set<uint16_t> ignored;     // commands never answered
  unsigned bootWindowMs = 0;      // after start and after each finished update
  std::string bootAnswers = "a";  // answers to successive 'a's while starting
  size_t programLimit = 64u << 20;
};

// What to send, and a line rate to switch to once it is out.
struct ServiceReply {
  std::vector<uint8_t> bytes;
  unsigned switchToBaud = 0;
};

struct MaintenanceStats {
  uint64_t requests = 0, replies = 0, dropped = 0, corrupted = 0;
  uint64_t programsWritten = 0, orderErrors = 0;
  uint32_t lastProgramSize = 0;
  bool inBootLoader = false;
};

class MaintenanceService {
 public:
  enum class Note { Routine, Problem, Result };
  // Results report outcomes a launcher may wait for (a program written);
  // problems and routine events are diagnostics.
  using Log = std::function<void(Note kind, const std::string &line)>;

  explicit MaintenanceService(MaintenanceConfig config, Log log = nullptr);

  // `nowMs`: milliseconds since the printer started.
  void Feed(const uint8_t *data, size_t n, uint64_t nowMs, std::vector<ServiceReply> *out);
  const MaintenanceStats &Stats() const { return stats_; }
  const MaintenanceConfig &Config() const { return config_; }
  // The program received so far (in order up to the expected offset).
  const std::vector<uint8_t> &Program() const { return program_; }

  static constexpr uint32_t kFlashChunk = 256;

 private:
  void Serve(const rw::StreamPacket &p, uint64_t nowMs, std::vector<ServiceReply> *out);
  void Reply(uint16_t cmd, uint32_t para, const uint8_t *data, size_t n, std::vector<ServiceReply> *out,
             unsigned switchToBaud = 0);
  bool ProgramData(const rw::StreamPacket &p);
  void FinishProgram(uint64_t nowMs);
  void Tell(Note kind, const std::string &line);
  bool Booting(uint64_t nowMs) const { return !stats_.inBootLoader && nowMs < bootUntilMs_; }

  MaintenanceConfig config_;
  Log log_;
  rw::PacketReceiver receiver_;
  std::mt19937 random_;
  std::uniform_real_distribution<double> share_{0.0, 1.0};
  MaintenanceStats stats_;

  uint64_t bootUntilMs_ = 0;
  size_t bootAnswer_ = 0;

  bool receiving_ = false;  // between an acknowledged begin and the finish
  bool orderBroken_ = false;
  std::vector<uint8_t> program_;
  uint32_t expected_ = 0;   // the next offset that continues the program
};

}  // namespace rwsim
