// Single exchanges and block transfers against the virtual printer: the
// work flag, reply copying, retries that take a late reply, the packet
// checks that serial lines need and datagrams do not, queries and the
// settings that expect no answer.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <thread>

#include "maintenance/scrambler.h"
#include "maintenance_fixture.h"

using namespace rwtest;

namespace {

// The eight data bytes of a communication-test request; the expected wire bytes below end with
// them.
constexpr unsigned char kQuery[] = {'D', 'E', 'V', 'I', 'C', 'E', '?', '?'};

TEST(ProtoExchange, CommunicationTestNeedsWorkAndKeepsTheFirmwareText) {
  MaintenancePrinter printer({"--firmware-text", "RW-TEST 2.1 PaketSize:512"});
  ASSERT_TRUE(printer.Ready());
  WrittenLog written;
  JX_HANDLE h = printer.OpenUdp();
  ASSERT_NE(h, nullptr);
  char reply[64] = {};
  int length = -1;
  // Work is off on a fresh handle, so the test returns 0, reports a zero length and writes not a
  // single byte.
  EXPECT_EQ(JX_Proto_IsWorkEnabled(h), 0);
  EXPECT_EQ(JX_Proto_CommunicationTest(h, 0xFF, 1000, 1000, sizeof reply, reply, &length, 3), 0);
  EXPECT_EQ(length, 0);
  EXPECT_TRUE(written.Raw().empty());

  EXPECT_EQ(JX_Proto_SetWorkEnabled(h, 1), 0);
  EXPECT_EQ(JX_Proto_IsWorkEnabled(h), 1);
  // With work on, the request goes out as exactly these twenty bytes, and the reply text is copied
  // whole because it fits the 64-byte buffer.
  ASSERT_EQ(JX_Proto_CommunicationTest(h, 0xFF, 1000, 1000, sizeof reply, reply, &length, 3), 1);
  EXPECT_EQ(std::string(reply, static_cast<size_t>(length)), "RW-TEST 2.1 PaketSize:512");
  const Bytes expected = {0x03, 0xFF, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0xD4, 0x18,
                          'D', 'E', 'V', 'I', 'C', 'E', '?', '?'};
  EXPECT_EQ(written.Raw(), expected);
  char version[256] = {};
  EXPECT_EQ(JX_Printer_GetPrinterFirmwareVersion(h, version, sizeof version, nullptr), 1);
  EXPECT_STREQ(version, "RW-TEST 2.1 PaketSize:512");

  // A smaller reply buffer takes what fits; without one nothing is copied.
  EXPECT_EQ(JX_Proto_SendPackageAndRecvResponseWithRetry(h, 0x7E, 0x20, 0, 8, kQuery, 1000, 1000, 7, reply, &length, 1), 1);
  // A seven-byte buffer takes the first seven bytes of the 25-character reply, and length reports
  // what was copied, not what arrived.
  EXPECT_EQ(length, 7);
  // A null buffer of size zero still counts as success, with a zero length.
  EXPECT_EQ(JX_Proto_SendPackageAndRecvResponseWithRetry(h, 0xFF, 0x20, 0, 8, kQuery, 1000, 1000, 0, nullptr, &length, 1), 1);
  EXPECT_EQ(length, 0);
  // Closing turns work off, and on the closed handle the communication test returns 0 even with
  // null reply arguments.
  EXPECT_EQ(JX_Port_Close(h), 1);
  EXPECT_EQ(JX_Proto_IsWorkEnabled(h), 0);
  EXPECT_EQ(JX_Proto_CommunicationTest(h, 0xFF, 1000, 1000, 0, nullptr, nullptr, 1), 0);
}

TEST(ProtoExchange, RepliesWithABrokenCheckAreLostOnSerialButTakenOverUdp) {
  MaintenancePrinter printer({"--pty", "--corrupt", "1"});
  ASSERT_TRUE(printer.Ready());
  // Opens the printer's pseudo-terminal as a serial port at 9600 baud and 8 data bits; this
  // printer sends replies whose check is broken.
  JX_HANDLE serial = JX_Proto_OpenCom(printer.PtyPath().c_str(), 9600, 8, 0, 0);
  JX_HANDLE udp = printer.OpenUdp();
  ASSERT_NE(serial, nullptr) << rollwise_last_error_message();
  ASSERT_NE(udp, nullptr);
  JX_Proto_SetWorkEnabled(serial, 1);
  JX_Proto_SetWorkEnabled(udp, 1);
  char reply[64];
  int length = 0;
  // The serial receiver checks each packet, so the damaged reply is never taken and the single
  // attempt returns 0.
  EXPECT_EQ(JX_Proto_CommunicationTest(serial, 0xFF, 1000, 300, sizeof reply, reply, &length, 1), 0);
  // The reply did arrive (its bytes wait in the receive ring) on a port
  // that is still fine: only its check kept it out.
  EXPECT_EQ(JX_Port_IsOpened(serial), 1);
  // More than twelve bytes, more than a header's worth, still wait unread: the reply arrived but
  // was not accepted.
  EXPECT_GT(JX_Port_Available(serial), 12);
  // The same kind of reply over UDP is accepted, so datagram reception does not apply the packet
  // checks.
  EXPECT_EQ(JX_Proto_CommunicationTest(udp, 0xFF, 1000, 1000, sizeof reply, reply, &length, 1), 1);
  EXPECT_NE(std::string(reply, static_cast<size_t>(length)).find("PaketSize:"), std::string::npos);
  JX_Port_Close(serial);
  JX_Port_Close(udp);
}

TEST(ProtoExchange, ALateReplySatisfiesTheNextAttempt) {
  MaintenancePrinter printer({"--delay", "1500"});
  ASSERT_TRUE(printer.Ready());
  WrittenLog written;
  JX_HANDLE h = printer.OpenUdp();
  JX_Proto_SetWorkEnabled(h, 1);
  auto start = Clock::now();
  // The printer holds each reply back 1500 ms; with three attempts allowed, the exchange still
  // succeeds.
  EXPECT_EQ(JX_Proto_ClearParameters(h, 0xFF, 1000, 1000, 3), 1);
  long long took = MsSince(start);
  // Attempt one times out at 1000 ms, attempt two goes out at 1100 ms and
  // is answered by the reply to attempt one at 1500 ms.
  EXPECT_GE(took, 1400);
  EXPECT_LT(took, 2600);
  // Exactly two 0xFD requests are written: the second attempt is answered, so no third goes out.
  EXPECT_EQ(written.Packets(0xFD).size(), 2u);
  JX_Port_Close(h);
}

TEST(ProtoExchange, TurningWorkOffEndsAWaitAtOnce) {
  MaintenancePrinter printer({"--ignore", "0xFD"});
  ASSERT_TRUE(printer.Ready());
  JX_HANDLE h = printer.OpenUdp();
  JX_Proto_SetWorkEnabled(h, 1);
  // The printer ignores 0xFD, so only clearing the work flag from this second thread, 300 ms in,
  // can end the call early.
  std::thread canceler([h] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    JX_Proto_SetWorkEnabled(h, 0);
  });
  auto start = Clock::now();
  EXPECT_EQ(JX_Proto_ClearParameters(h, 0xFF, 1000, 10000, 5), 0);
  // Returning within a second, about 300 ms after the flag is cleared, shows the flag ends the
  // running wait and not only the next attempt.
  EXPECT_LT(MsSince(start), 1000);
  canceler.join();
  JX_Port_Close(h);
}

TEST(ProtoExchange, QueriesTurnWorkOnThemselves) {
  MaintenancePrinter printer({"--battery", "63", "--serial-number", "SN-0042"});
  ASSERT_TRUE(printer.Ready());
  JX_HANDLE h = printer.OpenUdp();
  // No SetWorkEnabled call comes first: the battery query turns work on by itself and returns the
  // level as its result.
  EXPECT_EQ(JX_Proto_QueryBatteryLevel(h, 1000), 63);
  EXPECT_EQ(JX_Proto_IsWorkEnabled(h), 1);
  char serial[4] = {};
  // A four-byte buffer receives the first four characters with no terminator, and the result
  // counts what was copied; with room, all seven characters come back.
  EXPECT_EQ(JX_Proto_QuerySerialNumber(h, serial, sizeof serial, 1000), 4);
  EXPECT_EQ(std::string(serial, 4), "SN-0");
  char whole[32] = {};
  EXPECT_EQ(JX_Proto_QuerySerialNumber(h, whole, sizeof whole, 1000), 7);
  JX_Port_Close(h);
  // On a closed or null handle, a query returns -1 instead of a value.
  EXPECT_EQ(JX_Proto_QueryBatteryLevel(h, 100), -1);
  EXPECT_EQ(JX_Proto_QuerySerialNumber(nullptr, whole, sizeof whole, 100), -1);
}

TEST(ProtoExchange, SettingsGoOutAsOnePacketOrNotAtAll) {
  MaintenancePrinter printer;
  ASSERT_TRUE(printer.Ready());
  WrittenLog written;
  JX_HANDLE h = printer.OpenUdp();
  const std::string longName(200, 'n'), longPassword(60, 'p');
  // 200 name bytes, a zero, 60 password bytes and a zero make 262 bytes, more than the 256-byte
  // data area, so the call returns 0 and sends nothing. A null name is refused the same way.
  EXPECT_EQ(JX_Proto_SetBluetoothNameAndPassword(h, longName.c_str(), longPassword.c_str()), 0);
  EXPECT_EQ(JX_Proto_SetSystemNameAndSerialNumber(h, longName.c_str(), longPassword.c_str()), 0);
  EXPECT_EQ(JX_Proto_SetBluetoothNameAndPassword(h, nullptr, "x"), 0);
  EXPECT_TRUE(written.Raw().empty());

  // Exactly 256 bytes fit.
  const std::string name(200, 'n'), password(54, 'p');
  // 200 name bytes, a zero, 54 password bytes and a zero make exactly 256.
  EXPECT_EQ(JX_Proto_SetBluetoothNameAndPassword(h, name.c_str(), password.c_str()), 1);
  EXPECT_EQ(JX_Proto_SetSystemNameAndSerialNumber(h, "RW", "42"), 1);
  // The sixteen data bytes follow checked below. The first value is written high byte first. 0x105
  // keeps only its low byte 05, then come three single bytes. Four 16-bit fields follow low byte
  // first, and the last keeps only DEF0 of 0x10DEF0.
  EXPECT_EQ(JX_Proto_SetPTPBasicParameters(h, 0x01020304, 0x105, 6, 7, 8, 0x1234, 0x5678, 0x9ABC, 0x10DEF0), 1);
  auto packets = written.Packets();
  ASSERT_EQ(packets.size(), 3u);
  EXPECT_EQ(packets[0].cmd, 0x61);
  EXPECT_EQ(packets[0].length, 256);
  EXPECT_EQ(packets[1].cmd, 0x64);
  EXPECT_EQ(packets[2].cmd, 0x60);
  Bytes raw = written.Raw();
  // Each packet is a twelve-byte header plus its data. The Bluetooth settings carry 256 bytes,
  // "RW", zero, "42", zero make six, and the PTP parameters sixteen.
  ASSERT_EQ(raw.size(), (12u + 256u) + (12u + 6u) + (12u + 16u));
  // Data offset 200 holds the name's terminator followed by the first password byte, and data
  // offset 255 holds the password's terminator.
  EXPECT_EQ(Bytes(raw.begin() + 12 + 200, raw.begin() + 12 + 202), (Bytes{0, 'p'}));
  EXPECT_EQ(raw[12 + 255], 0);
  // The second packet starts at 268 = 12 + 256, so its data runs from 280.
  EXPECT_EQ(Bytes(raw.begin() + 268 + 12, raw.begin() + 268 + 18), (Bytes{'R', 'W', 0, '4', '2', 0}));
  EXPECT_EQ(Bytes(raw.end() - 16, raw.end()), (Bytes{0x01, 0x02, 0x03, 0x04, 0x05, 6, 7, 8, 0x34, 0x12, 0x78, 0x56,
                                                     0xBC, 0x9A, 0xF0, 0xDE}));
  JX_Port_Close(h);
}

TEST(ProtoExchange, BlocksTravelWithEveryPacketInFlight) {
  std::string flashPath = TempFile("flash.bin");
  Bytes flash = Program(0x2000, 0x33);
  WriteFile(flashPath, flash);
  std::string programPath = TempFile("block.bin");
  MaintenancePrinter printer({"--flash", flashPath, "--program-out", programPath});
  ASSERT_TRUE(printer.Ready());
  WrittenLog written;
  JX_HANDLE h = printer.OpenUdp();
  JX_Proto_SetWorkEnabled(h, 1);

  // Reading 600 bytes asks for three blocks at once and keeps 600 bytes.
  Bytes got(700, 0xEE);
  int received = 0;
  // 600 bytes from 0x1000 are requested as three blocks whose para steps by 0x100: 0x1000, 0x1100
  // and 0x1200. Only 600 bytes are stored, so byte 600 of the buffer keeps its 0xEE.
  ASSERT_EQ(JX_Proto_RecvDataWithRetry(h, 0xFF, 0x2C, 0x1000, 1000, 1000, 600, got.data(), &received, 2), 1);
  EXPECT_EQ(received, 600);
  EXPECT_EQ(Bytes(got.begin(), got.begin() + 600), Bytes(flash.begin() + 0x1000, flash.begin() + 0x1000 + 600));
  EXPECT_EQ(got[600], 0xEE);
  auto requests = written.Packets(0x2C);
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[1].para, 0x1100u);
  EXPECT_EQ(requests[2].para, 0x1200u);

  // Sending 1000 bytes in 300-byte packets: offsets advance the para.
  Bytes program = Program(1000);
  // Command 0x2F with para 0 comes before the data and with para 0xFFFFFFFF after it. The program
  // file is compared only after that second call.
  ASSERT_EQ(JX_Proto_SendPackageAndRecvResponseWithRetry(h, 0xFF, 0x2F, 0, 0, nullptr, 1000, 1000, 0, nullptr, nullptr, 2), 1);
  // 1000 bytes in 300-byte packets give paras 0, 300, 600 and 900, and the last packet carries the
  // remaining 100 bytes.
  ASSERT_EQ(JX_Proto_SendDataWithRetry(h, 0xFF, 0x2E, 0, 1000, program.data(), 300, 1000, 1000, 2), 1);
  auto data = written.Packets(0x2E);
  ASSERT_EQ(data.size(), 4u);
  EXPECT_EQ(data[3].para, 900u);
  EXPECT_EQ(data[3].length, 100);
  ASSERT_EQ(JX_Proto_SendPackageAndRecvResponseWithRetry(h, 0xFF, 0x2F, 0xFFFFFFFF, 0, nullptr, 1000, 1000, 0, nullptr, nullptr, 2), 1);
  EXPECT_EQ(ReadFile(programPath), program);

  // Arguments that cannot describe a block send nothing.
  size_t before = written.Raw().size();
  // A zero packet size, a negative length, a null data pointer and zero attempts each return 0
  // before anything is written, so the log does not grow.
  EXPECT_EQ(JX_Proto_SendDataWithRetry(h, 0xFF, 0x2E, 0, 1000, program.data(), 0, 1000, 1000, 2), 0);
  EXPECT_EQ(JX_Proto_SendDataWithRetry(h, 0xFF, 0x2E, 0, -1, program.data(), 256, 1000, 1000, 2), 0);
  EXPECT_EQ(JX_Proto_SendDataWithRetry(h, 0xFF, 0x2E, 0, 10, nullptr, 256, 1000, 1000, 2), 0);
  EXPECT_EQ(JX_Proto_RecvDataWithRetry(h, 0xFF, 0x2C, 0, 1000, 1000, 600, got.data(), &received, 0), 0);
  EXPECT_EQ(written.Raw().size(), before);
  JX_Port_Close(h);
}

TEST(ProtoScrambler, ScrambledBytesComeBackWithTheKeyOfTheSeed) {
  const char text[] = "firmware block 0123456789";
  unsigned char scrambled[sizeof text];
  int seed = -1;
  std::time_t before = std::time(nullptr);
  // The seed is returned and also stored through the pointer, and it stays in 0..32767.
  int result = JX_CRC_Encrypt(text, sizeof text, scrambled, &seed);
  std::time_t after = std::time(nullptr);
  EXPECT_EQ(result, seed);
  EXPECT_GE(seed, 0);
  EXPECT_LE(seed, 32767);
  // Only when the clock did not tick during the call is the seed known from the time alone.
  if (before == after) {
    EXPECT_EQ(seed, rw::ScramblerSeed(before));  // one seed per second
  }
  // Every byte is XORed with one key made from the seed, so XORing with it again restores the
  // text.
  const uint8_t key = rw::ScramblerKey(seed);
  // One second in 256 draws the key 0, which leaves the text as it is.
  if (key != 0) {
    EXPECT_NE(std::memcmp(scrambled, text, sizeof text), 0);
  }
  for (auto &b : scrambled) b ^= key;
  EXPECT_EQ(std::memcmp(scrambled, text, sizeof text), 0);
  // In place works too.
  unsigned char inPlace[sizeof text];
  std::memcpy(inPlace, text, sizeof text);
  // Source and destination may be the same buffer, and with a null seed pointer the seed still
  // comes back as the result.
  seed = JX_CRC_Encrypt(inPlace, sizeof text, inPlace, nullptr);
  for (auto &b : inPlace) b ^= rw::ScramblerKey(seed);
  EXPECT_EQ(std::memcmp(inPlace, text, sizeof text), 0);
  // A null source returns -1.
  EXPECT_EQ(JX_CRC_Encrypt(nullptr, 4, scrambled, &seed), -1);
}

}  // namespace
