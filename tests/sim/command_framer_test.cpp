// The virtual printer's transport must tell a maintenance packet or a
// real-time command from the same bytes inside a command's data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "maintenance/packet_codec.h"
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
Bytes Text(const std::string &s) { return Bytes(s.begin(), s.end()); }
Bytes LE16(int v) { return B({v & 0xFF, (v >> 8) & 0xFF}); }

// A whole maintenance packet whose checks hold, and a status request.
const Bytes kPacket = [] {
  const uint8_t device[] = {'D', 'E', 'V', 'I', 'C', 'E', '?', '?'};
  return rw::BuildPacket(0xFF, 0x20, 0, device, sizeof device);
}();
const Bytes kStatusRequest = B({0x10, 0x04, 0x01});
const Bytes kInside = kPacket + kStatusRequest;  // what must pass as data

// Offsets where PassOver stops when the stream is offered in one piece and
// every stop is handed back with Take (as the transport does).
std::vector<size_t> Stops(const Bytes &stream, size_t chunk = 0) {
  rwsim::CommandFramer framer;
  std::vector<size_t> stops;
  if (chunk == 0) chunk = stream.size();
  size_t at = 0;
  while (at < stream.size()) {
    const size_t end = std::min(stream.size(), at - at % chunk + chunk);
    at += framer.PassOver(stream.data() + at, end - at);
    if (at < end) {
      stops.push_back(at);
      framer.Take(stream.data() + at, 1);
      ++at;
    }
  }
  EXPECT_TRUE(framer.AtCommandStart());
  return stops;
}

TEST(CommandFramer, DataInsideCommandsIsNeverLookedAt) {
  const int rows = 2, width = int(kInside.size());
  struct Case {
    const char *name;
    Bytes command;
  } cases[] = {
      {"GS v 0 raster block", B({0x1D, 'v', '0', 0}) + LE16(width) + LE16(rows) + kInside + kInside},
      {"run-length row", B({0x1F, '(', 'P'}) + LE16(width + 1) + B({0}) + kInside},
      {"JBIG block", B({0x1F, '(', 'J'}) + LE16(width + 3) + LE16(width * 8) + B({1}) + kInside},
      {"page graphics", B({0x1D, '8', 'L'}) + LE16(width + 10) + LE16(0) + B({0x30, 0x70, 0x30, 1, 1, 0x31}) +
                            LE16(width * 8) + LE16(1) + kInside},
      {"GS ( k symbol data", B({0x1D, '(', 'k'}) + LE16(width + 3) + B({0x31, 0x50, 0x30}) + kInside},
      {"the printer's QR command", B({0x1D, 'k', 97, 0, 2}) + LE16(width) + kInside},
      {"GS k with a length", B({0x1D, 'k', 73, width}) + kInside},
      {"horizontal line positions", B({0x1D, '\'', 1, 0x03, 0x00, 0x10, 0x04})},
      {"position arguments", B({0x1B, '$', 0x10, 0x04, 0x1D, '$', 0x1F, 0x03})},
      {"label image", B({0x1A, '!', 1}) + LE16(0) + LE16(0) + LE16(width * 8) + LE16(1) + B({0, 0}) + kInside},
      {"label JBIG image", B({0x1A, '!', 0xFF}) + LE16(0) + LE16(0) + LE16(8) + LE16(1) + LE16(width) + LE16(0) +
                               kInside},
      {"label text up to its zero", B({0x1A, 'T', 1}) + Bytes(8, 0x03) + Text("\x03\x10\x04\x01") + B({0})},
      {"double QR", B({0x1F, 'Q', 2, 4}) + B({0, 40}) + B({0, width}) + B({0, 1}) + kInside + B({1, 40}) +
                        B({0, 3}) + B({0, 1}) + B({0x10, 0x04, 0x02})},
      {"settings package", B({0x1F, 'S', 0, 0, 0, 1, 0, 0, 0, 0, 19}) + Bytes(12, 0x03) + kStatusRequest +
                               Bytes(4, 0) + B({0x55})},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes stream = Text("ab") + c.command + kStatusRequest + Text("cd") + kPacket;
    const size_t after = 2 + c.command.size();
    // Only the command's first byte (when it could start a real-time
    // command), the status request and the packet after it are looked at.
    std::vector<size_t> expected = {after, after + kStatusRequest.size() + 2};
    if (c.command[0] == 0x1F) expected.insert(expected.begin(), 2);
    std::vector<size_t> stops = Stops(stream);
    stops.resize(std::min(stops.size(), expected.size()));  // the packet's own bytes follow
    EXPECT_EQ(stops, expected);
    for (size_t chunk : {size_t(1), size_t(3), size_t(7)}) EXPECT_EQ(Stops(stream, chunk), Stops(stream)) << chunk;
  }
}

TEST(CommandFramer, DeclarationsOverTheLimitAreNotFollowed) {
  // Like the print engine, a refused declaration leaves the bytes after
  // its header to be read as commands: the packet after it is seen.
  const Bytes huge = B({0x1D, 'v', '0', 0}) + LE16(0xFFFF) + LE16(0xFFFF);
  const Bytes stream = huge + kPacket;
  ASSERT_FALSE(Stops(stream).empty());
  EXPECT_EQ(Stops(stream)[0], huge.size());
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
