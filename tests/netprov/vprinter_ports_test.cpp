// The virtual printer's network ports take any datagram: foreign, short,
// long and random ones get no answer and change nothing, and the printer
// still answers the real queries afterwards.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "codec/config_codec.h"
#include "codec/discovery_codec.h"
#include "tests/netprov/netprov_support.h"

namespace {

using rwtest::Bytes;

// Port and address both in network byte order.
sockaddr_in Loopback(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

// Takes a copy, truncating it or padding it with zeros.
Bytes Resized(Bytes b, size_t size) {
  b.resize(size);
  return b;
}

TEST(VirtualPrinterPorts, IgnoreEveryDatagramThatIsNotTheirs) {
  // Every port is asked for as port 0, so the system picks free ones, and they are read back
  // through Port().
  rwtest::VPrinterProcess printer({"--discovery", "127.0.0.1:0", "--str-discovery", "127.0.0.1:0", "--config",
                                   "--airkiss", "127.0.0.1:0", "--mac", "02-00-00-00-00-31", "--name", "Desk"});
  ASSERT_TRUE(printer.Ready());
  // Snapshot of the printer's network state, compared at the end.
  const std::string before = printer.Control("network");
  const auto epsonPort = Loopback(printer.Port("discovery")), strPort = Loopback(printer.Port("str-discovery")),
             airkissPort = Loopback(printer.Port("airkiss"));

  const Bytes epsonQuery(rw::EpsonQuery().begin(), rw::EpsonQuery().end());
  const Bytes strQuery(rw::StrQuery().begin(), rw::StrQuery().end());
  const rw::MacAddress mine{0x02, 0, 0, 0, 0, 0x31}, other{0x02, 0, 0, 0, 0, 0x32};
  const Bytes name = rw::MakeNameRequest(mine, "Taken over");
  Bytes wrongLength = name;
  // Differs from a valid name request for this printer in byte 13 only.
  wrongLength[13] ^= 1;
  std::vector<Bytes> wrong = {{},
                              {0x45},
                              Resized(epsonQuery, 13),
                              Resized(epsonQuery, 15),
                              Resized(strQuery, 27),
                              Resized(strQuery, 29),
                              rw::MakeNameRequest(other, "Not mine"),
                              rw::MakeConfirmRequest(other),
                              Resized(name, name.size() - 1),
                              Resized(name, name.size() + 1),
                              wrongLength,
                              Bytes(65000, 0x45)};
  // Fixed seed: the same noise on every run.
  std::mt19937 rng(11);
  for (int i = 0; i < 200; ++i) {
    // Between 1 and 1500 bytes each, filled with the generator's low bytes.
    Bytes noise(std::uniform_int_distribution<size_t>(1, 1500)(rng));
    for (auto &b : noise) b = static_cast<uint8_t>(rng());
    wrong.push_back(noise);
  }

  rwtest::UdpSocket client;
  // Every wrong datagram goes to all three ports.
  for (const Bytes &datagram : wrong)
    for (const auto &to : {epsonPort, strPort, airkissPort}) client.SendTo(datagram, to);
  // The STR_BCAST query on the EPSON port and the other way round.
  client.SendTo(strQuery, epsonPort);
  client.SendTo(epsonQuery, strPort);
  Bytes reply;
  sockaddr_in from{};
  // 300 ms of silence after all of them; the message gives the size of anything that came.
  EXPECT_FALSE(client.Receive(&reply, &from, 300)) << "answered a datagram of " << reply.size() << " bytes";

  // The real queries, each on its own port, must still be answered afterwards.
  client.SendTo(epsonQuery, epsonPort);
  ASSERT_TRUE(client.Receive(&reply, &from, 2000));
  auto parsed = rw::ParseDiscoveryReply(reply.data(), reply.size());
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->mac, mine);
  EXPECT_EQ(parsed->name, "Desk");
  client.SendTo(strQuery, strPort);
  ASSERT_TRUE(client.Receive(&reply, &from, 2000));
  // The STR_BCAST reply is checked by its length only.
  EXPECT_EQ(reply.size(), rw::kStrReplySize);
  // Unchanged state: neither the request for the other MAC nor any malformed one took effect.
  EXPECT_EQ(printer.Control("network"), before);
}

}  // namespace
