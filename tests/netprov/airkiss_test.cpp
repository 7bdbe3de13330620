// Airkiss: the CRC and the length sequence, refusing what cannot be sent,
// and runs in a private network against the virtual printer's receiver.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "codec/airkiss_crc.h"
#include "netprov/airkiss_lengths.h"
#include "tests/netprov/netprov_support.h"
#include "tests/support/netns.h"

namespace {

using namespace std::chrono;
using rwtest::Bytes;

// These are the usual check values of CRC-8/MAXIM, which starts from 0. An empty input and a
// single zero byte both give 0, and "123456789" gives 0xA1.
TEST(AirkissCrc, MatchesTheDallasMaximCheckValues) {
  struct Case {
    std::string data;
    uint8_t crc;
  } cases[] = {{"", 0x00}, {std::string(1, '\0'), 0x00}, {"\x01", 0x5E}, {"A", 0x18}, {"123456789", 0xA1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.data);
    EXPECT_EQ(rw::AirkissCrc8(reinterpret_cast<const uint8_t *>(c.data.data()), c.data.size()), c.crc);
  }
}

// Appends `part` `times` times; each section of the expected sequence is one pattern repeated a
// fixed number of times.
std::vector<uint16_t> Repeated(std::vector<uint16_t> part, int times) {
  std::vector<uint16_t> out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), part.begin(), part.end());
  return out;
}

TEST(AirkissLengths, CarryTheNameAndPasswordInGuideMagicPrefixAndSequence) {
  const uint8_t random = 0x5A;
  const uint8_t block[] = {0x00, random, 'A'};
  // The guide is lengths 1 to 4 repeated 50 times (200 values), then the magic values repeated 20
  // times (80).
  std::vector<uint16_t> expected = Repeated({1, 2, 3, 4}, 50);
  const auto magic = Repeated({0x08, 0x12, 0x21, 0x38}, 20);
  expected.insert(expected.end(), magic.begin(), magic.end());
  // The block's check covers its index 0 followed by its data. Since the password is empty, the
  // data is the random byte and then 'A'.
  const uint16_t header = 0x80 | rw::AirkissCrc8(block, sizeof block);
  // Each repetition has four prefix values, then the block's check field, its index field 0x80 and
  // every data byte as 0x100 plus the byte. The prefix holds the empty password's length 0 and the
  // check of that length, as nibbles.
  const auto sequence = Repeated({0x40, 0x50, 0x60, 0x70, header, 0x80, 0x100 + random, 0x141}, 30);
  expected.insert(expected.end(), sequence.begin(), sequence.end());
  EXPECT_EQ(rw::AirkissLengths("A", "", random), expected);

  // 20 bytes of password, the random byte and 10 of name: seven blocks of
  // four bytes and one of three, each after its two header fields.
  const auto lengths = rw::AirkissLengths("0123456789", "abcdefghijklmnopqrst", random);
  // 200 guide and 80 magic values, then 30 repetitions of 4 prefix values, seven full blocks of 2
  // + 4 and the last block of 2 + 3.
  ASSERT_EQ(lengths.size(), 200u + 80u + 30u * (4 + 7 * 6 + 5));
  const uint8_t passwordLength = 20, passwordCrc = rw::AirkissCrc8(&passwordLength, 1);
  // The prefix spreads the password length 20 = 0x14 over 0x41 and 0x54, and its check over the
  // next two fields, high nibble first.
  EXPECT_EQ(std::vector<uint16_t>(lengths.begin() + 280, lengths.begin() + 284),
            (std::vector<uint16_t>{0x41, 0x54, static_cast<uint16_t>(0x60 | (passwordCrc >> 4)),
                                   static_cast<uint16_t>(0x70 | (passwordCrc & 0x0F))}));
  EXPECT_EQ(lengths[280 + 4 + 7 * 6 + 1], 0x80 | 7) << "the last block's index";
  // The last value is the name's final byte '9', so the data order is password, random byte, name.
  EXPECT_EQ(lengths.back(), 0x100 + '9');

  // 200 + 55 = 255 text bytes plus the random byte: refusal shows up as an empty result.
  EXPECT_TRUE(rw::AirkissLengths(std::string(200, 's'), std::string(55, 'p'), random).empty())
      << "256 bytes with the random byte cannot be described";
}

// Runs the call on this thread while `listener` counts what reaches port
// 10000; true when nothing did.
bool NothingSent(rwtest::UdpSocket &listener) {
  Bytes datagram;
  sockaddr_in from{};
  return !listener.Receive(&datagram, &from, 50);
}

TEST(AirkissConfig, RefusesTextsItCannotSendBeforeSendingAnything) {
  // The test body runs only when RunInPrivateNetwork succeeds; otherwise it ends without checks.
  if (!rwtest::RunInPrivateNetwork()) return;
  // Bound before any call, so a datagram from a refused call would still be waiting when
  // NothingSent looks.
  rwtest::UdpSocket listener("0.0.0.0", ROLLWISE_AIRKISS_PORT);
  const std::string name255(255, 's'), password254(254, 'p'), huge(100000, 'x');
  struct Case {
    const char *ssid, *password, *words;
  } cases[] = {
      {nullptr, "secret", "no network name given"},
      {"Home", nullptr, "no password given"},
      {"", "secret", "the network name is empty"},
      {name255.c_str(), "", "at most 254 bytes, not 255"},
      {"A", password254.c_str(), "at most 254 bytes, not 255"},
      {huge.c_str(), huge.c_str(), "at most 254 bytes, not 512 or more"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.words);
    // Each call returns 0 and sets INVALID_ARGUMENT with wording that names the problem. The limit
    // cases show each text may hold at most 254 bytes.
    EXPECT_EQ(JX_Airkiss_ConfigWireless(c.ssid, c.password, 1000), 0);
    rwtest::ExpectReason(ROLLWISE_E_INVALID_ARGUMENT, c.words);
  }
  EXPECT_TRUE(NothingSent(listener));
}

TEST(AirkissConfig, ReportsAPortItCannotShare) {
  if (!rwtest::RunInPrivateNetwork()) return;
  // The holder takes the port without sharing, so the Airkiss run cannot bind it and passes on the
  // system's error text.
  rwtest::UdpSocket holder("0.0.0.0", ROLLWISE_AIRKISS_PORT, true);
  EXPECT_EQ(JX_Airkiss_ConfigWireless("Home", "secret", 1000), 0);
  rwtest::ExpectReason(ROLLWISE_E_OPEN_FAILED, "cannot open UDP port 10000 for Airkiss: Address already in use");
}

// The virtual printer decodes the lengths, prints what it decoded and
// announces itself with the run's random byte; with a tenth of the
// datagrams lost it needs more repetitions, never gets another result.
TEST(AirkissConfig, VirtualPrinterDecodesTheCredentialsAndAnnouncesItself) {
  if (!rwtest::RunInPrivateNetwork()) return;
  for (const char *drop : {"0", "0.1"}) {
    SCOPED_TRACE(std::string("share of datagrams lost: ") + drop);
    // A fresh virtual printer for each loss rate, decoding Airkiss on port 10000.
    rwtest::VPrinterProcess printer({"--airkiss", "0.0.0.0:10000", "--airkiss-drop", drop});
    ASSERT_TRUE(printer.Ready());
    const auto start = steady_clock::now();
    // Quotes and spaces in both texts have to survive the trip; the printer's line shows them with
    // the quotes escaped.
    EXPECT_EQ(JX_Airkiss_ConfigWireless("Home \"5G\"", "pass word 123", 10000), 1);
    EXPECT_EQ(rollwise_last_error(), ROLLWISE_E_OK) << rollwise_last_error_message();
    // Even with losses, the run has to end well within its 10000 ms limit.
    EXPECT_LT(steady_clock::now() - start, seconds(8));
    const auto lines = printer.MoreLines(500);
    EXPECT_NE(std::find(lines.begin(), lines.end(), R"(airkiss-decoded ssid="Home \"5G\"" password="pass word 123")"),
              lines.end())
        << "printed: " << ::testing::PrintToString(lines);
  }
}

TEST(AirkissConfig, EndsAtItsDeadlineOrAtOnceWhenCancelled) {
  if (!rwtest::RunInPrivateNetwork()) return;
  {
    SCOPED_TRACE("nobody answers: 1 ms is one whole second and up to one more");
    const auto start = steady_clock::now();
    EXPECT_EQ(JX_Airkiss_ConfigWireless("Home", "secret", 1), 0);
    const auto took = steady_clock::now() - start;
    EXPECT_GE(took, milliseconds(1000));
    EXPECT_LT(took, milliseconds(4000)) << "with room for a loaded machine";
    rwtest::ExpectReason(ROLLWISE_E_TIMEOUT, "no printer announced itself on UDP port 10000 within 1 ms");
  }
  {
    SCOPED_TRACE("cancelled from another thread");
    JX_Airkiss_CancelConfig();  // before the run: no effect on it
    steady_clock::time_point cancelled;
    std::thread canceller([&] {
      std::this_thread::sleep_for(milliseconds(300));
      // The time is taken just before the cancel, so the run must return after it and soon after.
      cancelled = steady_clock::now();
      JX_Airkiss_CancelConfig();
    });
    EXPECT_EQ(JX_Airkiss_ConfigWireless("Home", "secret", 10000), 0);
    const auto returned = steady_clock::now();
    canceller.join();
    EXPECT_GT(returned - cancelled, milliseconds(0)) << "a cancel before the run started ended it";
    // Long before its ten seconds; bench_discovery measures how soon.
    EXPECT_LT(returned - cancelled, milliseconds(2000)) << "the run pauses 5 ms between datagrams";
    rwtest::ExpectReason(ROLLWISE_E_CANCELLED, "cancelled");
  }
}

}  // namespace
