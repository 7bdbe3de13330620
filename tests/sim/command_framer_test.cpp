// The virtual printer's transport must tell a maintenance packet or a
// real-time command from the same bytes inside a command's data, and it
// must find command ends exactly where the print engine's command table
// does.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "codec/packet_codec.h"
#include "sim/command_framer.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes B(std::initializer_list<int> bytes) {
  Bytes out;
  for (int b : bytes) out.push_back(uint8_t(b));
  return out;
}
Bytes operator+(Bytes a, const Bytes &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
Bytes LE16(int v) { return B({v & 0xFF, (v >> 8) & 0xFF}); }

const Bytes kPacket = [] {
  const uint8_t device[] = {'D', 'E', 'V', 'I', 'C', 'E', '?', '?'};
  return rw::BuildPacket(0xFF, 0x20, 0, device, sizeof device);
}();
const Bytes kStatusRequest = B({0x10, 0x04, 0x01});

bool Watched(uint8_t b) { return b == 0x03 || b == 0x10 || b == 0x1F; }

// Offsets of the watched bytes the framer reads where a command begins,
// taking the stream byte by byte.
std::vector<size_t> WatchedStarts(const Bytes &stream) {
  rwsim::CommandFramer framer;
  std::vector<size_t> starts;
  size_t seen = 0;
  for (uint8_t b : stream)
    framer.Take(&b, 1, [&](uint8_t byte, bool atStart) {
      if (atStart && Watched(byte)) starts.push_back(seen);
      ++seen;
    });
  return starts;
}

// The watched bytes shown where a command begins when the stream comes in
// chunks, passed over where the framer allows and taken byte by byte where
// it stops, as the transport does.
Bytes Shown(const Bytes &stream, size_t chunk) {
  rwsim::CommandFramer framer;
  Bytes shown;
  const rwsim::CommandFramer::Visit look = [&](uint8_t byte, bool atStart) {
    if (atStart && Watched(byte)) shown.push_back(byte);
  };
  size_t at = 0;
  while (at < stream.size()) {
    const size_t end = std::min(stream.size(), at - at % chunk + chunk);
    at += framer.PassOver(stream.data() + at, end - at);
    if (at < end) framer.Take(stream.data() + at++, 1, look);
  }
  return shown;
}

TEST(CommandFramer, LooksAtWatchedBytesOnlyWhereCommandsBegin) {
  struct Case {
    const char *name;
    Bytes stream;
    std::vector<size_t> starts;
  } cases[] = {
      {"a whole packet is one command", kPacket + kStatusRequest, {0, kPacket.size()}},
      {"a 03 without a packet header stands alone", B({0x03}) + kStatusRequest + Bytes(8, 'x'), {0, 1}},
      {"US ESC without US leaves ESC to the next byte", B({0x1F, 0x1B, 0x10}) + kStatusRequest, {0, 2, 3}},
      {"an unknown DLE stands alone", B({0x10, 0x10}) + kStatusRequest, {0, 1, 2}},
      {"barcode text ends after 255 bytes without its 00", B({0x1D, 'k', 2}) + Bytes(255, 'A') + kStatusRequest,
       {258}},
      {"a raster block over the limit leaves its rows to be read",
       B({0x1D, 'v', '0', 0}) + LE16(0xFFFF) + LE16(0xFFFF) + kStatusRequest, {8}},
      {"an image record over the limit ends the command after its header",
       B({0x1C, 'q', 2}) + LE16(0xFFFF) + LE16(0xFFFF) + kStatusRequest, {7}},
      {"label PDF417 has a 12-byte header", B({0x1A, '1', 1, 2, 0, 3, 0, 0, 0, 0, 0, 0}) + kStatusRequest + B({0}) +
                                                kStatusRequest,
       {16}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WatchedStarts(c.stream), c.starts);
    Bytes atStarts;
    for (size_t at : c.starts) atStarts.push_back(c.stream[at]);
    for (size_t chunk : {size_t(1), size_t(3), size_t(7), c.stream.size()})
      EXPECT_EQ(Shown(c.stream, chunk), atStarts) << chunk;
  }
}

TEST(CommandFramer, FindsTheCommandEndsOfTheCommandTable) {
  // Noise rich in introducers, read by the table over the whole buffer and
  // by the framer a byte at a time.
  std::mt19937 random(7);
  const uint8_t introducers[] = {0x03, 0x10, 0x12, 0x1A, 0x1B, 0x1C, 0x1D, 0x1F, 0x00};
  for (int round = 0; round < 50; ++round) {
    Bytes noise;
    for (int i = 0; i < 2000; ++i)
      noise.push_back(random() % 3 == 0 ? introducers[random() % sizeof introducers] : uint8_t(random() % 0x80));
    std::vector<size_t> table;
    size_t at = 0;
    while (at < noise.size()) {
      if (!rwsim::BeginsCommand(noise[at])) {
        ++at;
        continue;
      }
      const rwsim::Measured m = rwsim::MeasureCommand(noise.data() + at, noise.size() - at);
      if (m.kind == rwsim::Measured::kNeed) break;
      table.push_back(at);
      at += m.length;
    }
    rwsim::CommandFramer framer;
    std::vector<size_t> framed;
    size_t seen = 0;
    framer.Take(noise.data(), noise.size(), [&](uint8_t byte, bool atStart) {
      if (atStart && rwsim::BeginsCommand(byte) && seen < at) framed.push_back(seen);
      ++seen;
    });
    ASSERT_EQ(framed, table) << "round " << round;
  }
}

TEST(CommandFramer, ResetStartsAtACommand) {
  rwsim::CommandFramer framer;
  const Bytes open = B({0x1D, 'v', '0', 0}) + LE16(10) + LE16(10);
  EXPECT_EQ(framer.PassOver(open.data(), open.size()), open.size());
  EXPECT_FALSE(framer.AtCommandStart());
  EXPECT_EQ(framer.PassOver(kPacket.data(), kPacket.size()), kPacket.size()) << "raster rows";
  framer.Reset();
  EXPECT_EQ(framer.PassOver(kPacket.data(), kPacket.size()), 0u);
}

}  // namespace
