// The virtual printer's side of the maintenance protocol, driven directly:
// the program must arrive in order, a starting printer answers 'a', and the
// fault settings break exactly the check they claim to break.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "codec/packet_codec.h"
#include "codec/packet_stream_codec.h"
#include "sim/maintenance/maintenance_service.h"
#include "tests/support/temp_folder.h"

namespace {

using Bytes = std::vector<uint8_t>;
using rwsim::MaintenanceConfig;
using rwsim::MaintenanceService;

// One parsed reply: command, parameter and a copy of its data bytes.
struct Reply {
  uint16_t cmd;
  uint32_t para;
  Bytes data;
};

// Drives the service with no transport between: requests go in as bytes with a chosen time in ms,
// and replies come back as bytes.
class Printer {
 public:
  explicit Printer(MaintenanceConfig config = {}) : service_(std::move(config)) {}

  // Sends one request; returns the raw reply bytes.
  Bytes Send(uint16_t cmd, uint32_t para, const Bytes &data = {}, uint64_t nowMs = 0) {
    // Built with the same codec whose receiver parses the replies below.
    Bytes p = rw::BuildPacket(0xFF, cmd, para, data.data(), static_cast<uint32_t>(data.size()));
    return Raw(p, nowMs);
  }
  Bytes Raw(const Bytes &bytes, uint64_t nowMs = 0) {
    std::vector<rwsim::ServiceReply> out;
    service_.Feed(bytes.data(), bytes.size(), nowMs, &out);
    Bytes all;
    for (auto &r : out) {
      all.insert(all.end(), r.bytes.begin(), r.bytes.end());
      // A reply can ask for a baud switch; the last nonzero one is kept for the baud-rate check.
      if (r.switchToBaud) switched = r.switchToBaud;
    }
    return all;
  }
  std::vector<Reply> Parse(const Bytes &raw, bool checks = true) {
    rw::PacketReceiver r;
    // With checks off it parses the way an unchecked receiver does, which the fault test below
    // relies on.
    r.SetChecks(checks, checks);
    std::vector<Reply> got;
    for (uint8_t b : raw)
      if (r.Feed(b)) got.push_back({r.Packet().cmd, r.Packet().para, Bytes(r.Packet().data, r.Packet().data + r.Packet().length)});
    return got;
  }
  MaintenanceService &Service() { return service_; }
  unsigned switched = 0;

 private:
  MaintenanceService service_;
};

// Each seed gives a different pattern, so comparing the file shows which chunk landed where.
Bytes Chunk(size_t n, uint8_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 13);
  return b;
}

std::string TempPath(const char *name) { return rwtest::ProcessTempDir() + name; }

Bytes ReadFile(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

TEST(VPrinterMaintenance, ProgramIsWrittenWhenItArrivedInOrderEvenWithRepeats) {
  MaintenanceConfig config;
  config.programOut = TempPath("rw_service_program.bin");
  std::remove(config.programOut.c_str());
  Printer p(config);
  ASSERT_EQ(p.Parse(p.Send(0x2F, 0)).size(), 1u);
  Bytes a = Chunk(256, 1), b = Chunk(100, 7);
  EXPECT_EQ(p.Parse(p.Send(0x2E, 0, a)).size(), 1u);
  // The same round again, as after a lost acknowledgement.
  EXPECT_EQ(p.Parse(p.Send(0x2E, 0, a)).size(), 1u);
  EXPECT_EQ(p.Parse(p.Send(0x2E, 256, b)).size(), 1u);
  EXPECT_EQ(p.Parse(p.Send(0x2F, 0xFFFFFFFF)).size(), 1u);
  // 256 + 100 = 356 bytes expected: the repeated round at offset 0 neither replaced nor added
  // anything.
  Bytes expected = a;
  expected.insert(expected.end(), b.begin(), b.end());
  EXPECT_EQ(ReadFile(config.programOut), expected);
  EXPECT_EQ(p.Service().Stats().programsWritten, 1u);
}

TEST(VPrinterMaintenance, AGapInTheOffsetsIsRefusedAndTheProgramDiscarded) {
  MaintenanceConfig config;
  config.programOut = TempPath("rw_service_gap.bin");
  std::remove(config.programOut.c_str());
  Printer p(config);
  p.Send(0x2F, 0);
  EXPECT_EQ(p.Parse(p.Send(0x2E, 0, Chunk(256, 1))).size(), 1u);
  // After 256 bytes the next offset has to be 256; 512 leaves a gap, so there is no
  // acknowledgement.
  EXPECT_TRUE(p.Parse(p.Send(0x2E, 512, Chunk(256, 2))).empty());
  // Data before any begin is not taken either.
  Printer fresh;
  EXPECT_TRUE(fresh.Parse(fresh.Send(0x2E, 0, Chunk(16, 3))).empty());
  // The finish after the refused gap writes no file. The fresh printer is a separate service, so
  // only the gap counts in p's orderErrors.
  p.Send(0x2F, 0xFFFFFFFF);
  EXPECT_EQ(p.Service().Stats().orderErrors, 1u);
  EXPECT_EQ(p.Service().Stats().programsWritten, 0u);
  EXPECT_TRUE(ReadFile(config.programOut).empty());
}

TEST(VPrinterMaintenance, AnswersQueriesAndReadsFlash) {
  MaintenanceConfig config;
  // 0x1100 + 44 bytes of flash, so the block at 0x1100 is short.
  config.flash = Chunk(0x1100 + 44, 9);
  config.batteryLevel = 42;
  Printer p(config);
  auto test = p.Parse(p.Send(0x20, 0, {'D', 'E', 'V', 'I', 'C', 'E', '?', '?'}));
  ASSERT_EQ(test.size(), 1u);
  EXPECT_NE(std::string(test[0].data.begin(), test[0].data.end()).find("PaketSize:"), std::string::npos);
  auto battery = p.Parse(p.Send(0x3F, 0x56));
  ASSERT_EQ(battery.size(), 1u);
  EXPECT_EQ(std::string(battery[0].data.begin() + 4, battery[0].data.end()), "42");
  // Flash: a whole block, the short block at the end, nothing beyond it.
  auto block = p.Parse(p.Send(0x2C, 0x1000));
  ASSERT_EQ(block.size(), 1u);
  EXPECT_EQ(block[0].data, Bytes(config.flash.begin() + 0x1000, config.flash.begin() + 0x1100));
  EXPECT_EQ(p.Parse(p.Send(0x2C, 0x1100))[0].data.size(), 44u);
  // An offset past the flash still gets one reply, with no data.
  EXPECT_TRUE(p.Parse(p.Send(0x2C, 0x9000))[0].data.empty());
  // Baud rate: acknowledged, then the line switches; nonsense is refused.
  EXPECT_EQ(p.Parse(p.Send(0x2B, 115200)).size(), 1u);
  EXPECT_EQ(p.switched, 115200u);
  // 7 is not accepted as a rate, so there is no reply and no switch.
  EXPECT_TRUE(p.Parse(p.Send(0x2B, 7)).empty());
  // Settings that expect no answer get none.
  EXPECT_TRUE(p.Send(0x61, 0, {'n', 0, 'p', 0}).empty());
}

TEST(VPrinterMaintenance, StartingPrinterAnswersItsBootSequenceOnlyWhileStarting) {
  MaintenanceConfig config;
  config.bootWindowMs = 1000;
  config.bootAnswers = "xa";
  Printer p(config);
  // Within the 1000 ms window the answers follow bootAnswers: 'x' at 10 ms, then 'a' at 20 ms,
  // which leaves the printer in its boot loader.
  EXPECT_EQ(p.Raw({'a'}, 10), Bytes{'x'});
  EXPECT_EQ(p.Raw({'a'}, 20), Bytes{'a'});
  EXPECT_TRUE(p.Service().Stats().inBootLoader);
  EXPECT_TRUE(p.Raw({'a'}, 30).empty());  // stopped already
  Printer late(config);
  // 1500 ms is past the 1000 ms window, so this printer has left its boot sequence and stays
  // silent.
  EXPECT_TRUE(late.Raw({'a'}, 1500).empty());  // started its program meanwhile
}

TEST(VPrinterMaintenance, FaultsDropOrBreakTheCheckOfReplies) {
  MaintenanceConfig drop;
  // A share of 1.0 drops every reply.
  drop.dropShare = 1.0;
  Printer silent(drop);
  EXPECT_TRUE(silent.Send(0x20, 0, {'D'}).empty());

  MaintenanceConfig corrupt;
  corrupt.corruptShare = 1.0;
  Printer noisy(corrupt);
  Bytes withData = noisy.Send(0x20, 0, {'D'});
  // A reply with data and one without, both corrupted.
  Bytes withoutData = noisy.Send(0xFD, 0);
  // Checked receivers lose both; unchecked ones (UDP) take both intact.
  EXPECT_TRUE(noisy.Parse(withData).empty());
  EXPECT_TRUE(noisy.Parse(withoutData).empty());
  EXPECT_EQ(noisy.Parse(withData, false).size(), 1u);
  EXPECT_EQ(noisy.Parse(withoutData, false).size(), 1u);

  MaintenanceConfig ignore;
  ignore.ignored = {0x2F};
  Printer deaf(ignore);
  EXPECT_TRUE(deaf.Send(0x2F, 0).empty());
  // Only the listed command is ignored; 0xFD still gets its reply.
  EXPECT_FALSE(deaf.Send(0xFD, 0).empty());
}

}  // namespace
