// Address and name requests: their bytes, which replies confirm them,
// refusing what does not parse before anything is sent, and a virtual
// printer that applies them and shows them in its next discovery reply.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "codec/config_codec.h"
#include "tests/netprov/netprov_support.h"
#include "tests/support/netns.h"

namespace {

using namespace std::chrono;
using rwtest::Bytes;

// Dash-separated text of the MAC that the requests carry as bytes 00 11 22 AA BB CC.
const char *const kMac = "00-11-22-AA-BB-CC";

// Reads two hex digits at every third character, so the input is pairs split by single spaces; a
// lone trailing digit is ignored.
Bytes Hex(const std::string &text) {
  Bytes out;
  for (size_t i = 0; i + 1 < text.size(); i += 3) out.push_back(static_cast<uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
  return out;
}

// The printer's confirmation of `request`: the same header with a
// lower-case s; an address confirmation is two bytes longer.
Bytes Confirmation(const Bytes &request) {
  // Byte 5 becomes 's', and byte 13 is the length field. An address request (21) is answered with
  // 23 and two extra zero bytes.
  Bytes reply = request;
  reply[5] = 's';
  if (reply[13] == 21) {
    reply[13] = 23;
    reply.insert(reply.end(), {0, 0});
  }
  return reply;
}

// A printer stand-in on 127.0.0.1: keeps every request and answers each
// with what `answer` makes of it (several datagrams, or none).
class ConfigPrinter {
 public:
  using Answer = std::function<std::vector<Bytes>(const Bytes &request, int index)>;
  // Serving starts during construction. thread_ is the last member, so the socket, answer, mutex
  // and stop flag exist before Serve runs.
  explicit ConfigPrinter(Answer answer) : answer_(std::move(answer)) {}
  // Serve checks stop_ after each receive of at most 5 ms, so join returns shortly after.
  ~ConfigPrinter() {
    stop_ = true;
    thread_.join();
  }
  int Port() const { return socket_.Port(); }
  // Returns a copy made under the lock, so the test can read while Serve appends.
  std::vector<Bytes> Requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  void Serve() {
    Bytes request;
    sockaddr_in from{};
    while (!stop_) {
      // The 5 ms receive limit lets the loop notice stop_.
      if (!socket_.Receive(&request, &from, 5)) continue;
      int index;
      {
        std::lock_guard lock(mutex_);
        // index counts arrivals from 0, so answer can treat, say, the third request differently.
        index = static_cast<int>(requests_.size());
        requests_.push_back(request);
      }
      // Replies go to the sender's address, outside the lock, in the order answer returns them.
      for (const Bytes &reply : answer_(request, index)) socket_.SendTo(reply, from);
    }
  }

  rwtest::UdpSocket socket_;
  Answer answer_;
  std::mutex mutex_;
  std::vector<Bytes> requests_;
  // Atomic because the destructor writes it on the test's thread while Serve reads it.
  std::atomic<bool> stop_{false};
  std::thread thread_{[this] { Serve(); }};
};

// Answers each request with exactly its confirmation.
ConfigPrinter::Answer Confirming() {
  return [](const Bytes &request, int) { return std::vector<Bytes>{Confirmation(request)}; };
}

TEST(ConfigRequest, IsSentByteForByteAndConfirmed) {
  ConfigPrinter printer(Confirming());
  const int port = printer.Port();
  const std::string longName(200, 'N');
  struct Case {
    const char *name;
    std::function<int()> call;
    Bytes expected;
  } cases[] = {
      {"confirmation",
       [&] { return JX_UDPBroadcast_ConfirmConfiguration("127.0.0.1", 0, "127.0.0.1", port, kMac, 100, 2000); },
       Hex("45 50 53 4F 4E 53 00 00 01 00 00 00 00 0B 00 11 22 AA BB CC 01 00 12 00 00")},
      {"address, flag 0",
       [&] {
         // A null local address is accepted. Flag 0 shows up after the MAC as 80 08 and flag 1 as
         // 00 0C, followed by address, mask and gateway as four bytes each.
         return JX_UDPBroadcast_ConfigIP(nullptr, 0, "127.0.0.1", port, kMac, 0, "192.168.1.100", "255.255.255.0",
                                         "192.168.1.1", 100, 2000);
       },
       Hex("45 50 53 4F 4E 53 00 00 00 10 00 00 00 15 01 00 11 22 AA BB CC 80 08 C0 A8 01 64 FF FF FF 00 C0 A8 01 01")},
      {"address, flag 1",
       [&] {
         // Lower-case colon-separated MAC text produces the same six bytes as kMac.
         return JX_UDPBroadcast_ConfigIP("0.0.0.0", 0, "127.0.0.1", port, "00:11:22:aa:bb:cc", 1, "10.0.0.7",
                                         "255.0.0.0", "10.0.0.1", 100, 2000);
       },
       Hex("45 50 53 4F 4E 53 00 00 00 10 00 00 00 15 01 00 11 22 AA BB CC 00 0C 0A 00 00 07 FF 00 00 00 0A 00 00 01")},
      {"200-character name", [&] { return JX_UDPBroadcast_ConfigName("", 0, "127.0.0.1", port, kMac, longName.c_str(), 100, 2000); },
       [&] {
         // The 200-character name goes out as its first 127 bytes and a zero. The length field
         // 0x86 = 134 is the 148-byte total minus the 14 bytes up to and including it; 25 - 14 =
         // 11 = 0x0B and 35 - 14 = 21 = 0x15 follow the same rule.
         Bytes b = Hex("45 50 53 4F 4E 53 03 00 00 00 00 00 00 86 00 11 22 AA BB CC");
         b.insert(b.end(), 127, 'N');
         b.push_back(0);
         return b;
       }()},
  };
  size_t sent = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(), 1);
    EXPECT_EQ(rollwise_last_error(), ROLLWISE_E_OK) << rollwise_last_error_message();
    const auto requests = printer.Requests();
    // One new request per call means the first request was confirmed and never repeated.
    ASSERT_EQ(requests.size(), sent + 1) << "confirmed at the first request";
    EXPECT_EQ(requests.back(), c.expected);
    sent = requests.size();
  }
}

TEST(ConfigReply, ConfirmsOnlyItsOwnRequest) {
  const rw::MacAddress mac{0x00, 0x11, 0x22, 0xAA, 0xBB, 0xCC};
  const Bytes address = rw::MakeAddressRequest(mac, false, {1, 2, 3, 4}, {255, 0, 0, 0}, {1, 2, 3, 1});
  const Bytes name = rw::MakeNameRequest(mac, "Hall");
  const Bytes confirm = rw::MakeConfirmRequest(mac);
  auto changed = [](Bytes b, size_t at, uint8_t value) {
    b[at] = value;
    return b;
  };
  auto resized = [](Bytes b, size_t size) {
    b.resize(size);
    return b;
  };
  struct Case {
    const char *name;
    const Bytes &request;
    Bytes reply;
    bool confirms;
  } cases[] = {
      {"confirmation", confirm, Confirmation(confirm), true},
      {"name", name, Confirmation(name), true},
      {"address: length field 23, 37 bytes, MAC from byte 15", address, Confirmation(address), true},
      {"another printer's MAC", name, changed(Confirmation(name), 19, 0xCD), false},
      {"address reply with the request's length field", address, resized(changed(Confirmation(address), 13, 21), 35), false},
      {"address reply with the MAC one byte early", address,
       [&] {
         // Dropping byte 14 moves the MAC one byte earlier, and the appended zero keeps the reply
         // at 37 bytes with length field 23.
         Bytes b = Confirmation(address);
         b.erase(b.begin() + 14);
         b.push_back(0);
         return b;
       }(),
       false},
      {"one byte long", confirm, resized(Confirmation(confirm), 26), false},
      {"one byte short", confirm, resized(Confirmation(confirm), 24), false},
      {"another command's confirmation", confirm, Confirmation(name), false},
      {"the request itself, heard back", confirm, confirm, false},
      {"header only", confirm, resized(Confirmation(confirm), 14), false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // A reply confirms only with byte 5 set to 's', the length its kind of request expects and the
    // request's MAC in its place; an echo of the request, a header alone or a wrong size does not.
    EXPECT_EQ(rw::IsConfigReply(c.request, c.reply.data(), c.reply.size()), c.confirms);
  }
}

TEST(ConfigRequest, IsRepeatedEveryIntervalUntilItsPrinterAnswers) {
  // Every request gets a reply that differs from the confirmation only in
  // the MAC address; from the third on, the confirmation follows it.
  ConfigPrinter printer([](const Bytes &request, int index) {
    // Flipping byte 19, the last MAC byte of a name request, makes a reply that fails only the MAC
    // match.
    Bytes foreign = Confirmation(request);
    foreign[19] ^= 0xFF;
    std::vector<Bytes> replies{foreign};
    // index starts at 0, so the third request (index 2) is the first to be confirmed. Three
    // requests 100 ms apart take at least 200 ms.
    if (index >= 2) replies.push_back(Confirmation(request));
    return replies;
  });
  const auto start = steady_clock::now();
  EXPECT_EQ(JX_UDPBroadcast_ConfigName(nullptr, 0, "127.0.0.1", printer.Port(), kMac, "Hall", 100, 3000), 1);
  const auto took = steady_clock::now() - start;
  EXPECT_EQ(printer.Requests().size(), 3u);
  EXPECT_GE(took, milliseconds(200)) << "a request every 100 ms";

  // This printer never answers, so the request is repeated every 100 ms until the 250 ms limit: at
  // 0, 100 and 200 ms, at least three sends.
  ConfigPrinter silent([](const Bytes &, int) { return std::vector<Bytes>{}; });
  EXPECT_EQ(JX_UDPBroadcast_ConfirmConfiguration(nullptr, 0, "127.0.0.1", silent.Port(), kMac, 100, 250), 0);
  rwtest::ExpectReason(ROLLWISE_E_TIMEOUT, "00-11-22-AA-BB-CC confirmed the confirmation request within 250 ms");
  EXPECT_GE(silent.Requests().size(), 3u);
}

TEST(ConfigRequest, TextsThatDoNotParseAreRefusedBeforeAnythingIsSent) {
  ConfigPrinter printer(Confirming());
  const int port = printer.Port();
  // Each helper builds a call in which only the argument under test differs from a valid one, with
  // a 50 ms interval and a 200 ms limit.
  auto ip = [&](const char *mac, const char *address, const char *mask, const char *gateway) {
    return [=] { return JX_UDPBroadcast_ConfigIP(nullptr, 0, "127.0.0.1", port, mac, 0, address, mask, gateway, 50, 200); };
  };
  auto target = [&](const char *local, int localPort, const char *remote, int remotePort, int interval, int timeout) {
    return [=] { return JX_UDPBroadcast_ConfirmConfiguration(local, localPort, remote, remotePort, kMac, interval, timeout); };
  };
  const std::string huge(100000, '1');
  struct Case {
    std::function<int()> call;
    const char *words;
  } cases[] = {
      {ip(nullptr, "1.2.3.4", "255.0.0.0", "1.2.3.1"), "MAC address \"(null)\""},
      {ip("", "1.2.3.4", "255.0.0.0", "1.2.3.1"), "MAC address \"\""},
      {ip("00-11-22-AA-BB-C", "1.2.3.4", "255.0.0.0", "1.2.3.1"), "MAC address"},
      {ip("00-11-22-AA-BB-CC-DD", "1.2.3.4", "255.0.0.0", "1.2.3.1"), "MAC address"},
      {ip("00-11-22-AA-BB-CG", "1.2.3.4", "255.0.0.0", "1.2.3.1"), "MAC address"},
      {ip("0-011-22-AA-BB-CC", "1.2.3.4", "255.0.0.0", "1.2.3.1"), "MAC address"},
      {ip("001122AABBCC00000", "1.2.3.4", "255.0.0.0", "1.2.3.1"), "MAC address"},
      {ip(huge.c_str(), "1.2.3.4", "255.0.0.0", "1.2.3.1"), "MAC address"},
      {ip(kMac, "1.2.3", "255.0.0.0", "1.2.3.1"), "new address \"1.2.3\""},
      {ip(kMac, "1.2.3.4.5", "255.0.0.0", "1.2.3.1"), "new address"},
      {ip(kMac, "256.1.1.1", "255.0.0.0", "1.2.3.1"), "new address"},
      {ip(kMac, "1.2.3.4", "255.0.0.1000", "1.2.3.1"), "subnet mask"},
      {ip(kMac, "1.2.3.4", "255..0.0", "1.2.3.1"), "subnet mask"},
      {ip(kMac, "1.2.3.4", "255.0.0.0", "-1.2.3.1"), "gateway"},
      {ip(kMac, "1.2.3.4", "255.0.0.0", "1.2.3.1 "), "gateway"},
      {ip(kMac, "1.2.3.4", "255.0.0.0", nullptr), "gateway \"(null)\""},
      {ip(kMac, "1.2.3.4", "255.0.0.0", huge.c_str()), "gateway"},
      {target("localhost", 0, "127.0.0.1", port, 50, 200), "local address \"localhost\""},
      {target(nullptr, 0, "printer.lan", port, 50, 200), "printer's address \"printer.lan\""},
      {target(nullptr, 0, nullptr, port, 50, 200), "printer's address \"(null)\""},
      {target(nullptr, -1, "127.0.0.1", port, 50, 200), "local port -1"},
      {target(nullptr, 65536, "127.0.0.1", port, 50, 200), "local port 65536"},
      {target(nullptr, 0, "127.0.0.1", 0, 50, 200), "printer's port 0"},
      {target(nullptr, 0, "127.0.0.1", port, -1, 200), "interval (-1 ms)"},
      {target(nullptr, 0, "127.0.0.1", port, 50, -5), "time-out (-5 ms)"},
      {[&] { return JX_UDPBroadcast_ConfigName(nullptr, 0, "127.0.0.1", port, kMac, nullptr, 50, 200); }, "no name"},
  };
  // Every case returns 0 and sets INVALID_ARGUMENT with a message that names the bad argument;
  // null texts are shown as (null).
  for (const auto &c : cases) {
    SCOPED_TRACE(c.words);
    EXPECT_EQ(c.call(), 0);
    rwtest::ExpectReason(ROLLWISE_E_INVALID_ARGUMENT, c.words);
  }
  std::this_thread::sleep_for(milliseconds(50));
  EXPECT_TRUE(printer.Requests().empty());
}

TEST(ConfigRequest, PortsThatCannotBeUsedAreReported) {
  {
    SCOPED_TRACE("the local port is held by a socket that does not share it");
    // Port 0 lets the system pick a free port; the holder does not share it, so binding that local
    // port again fails.
    rwtest::UdpSocket holder("127.0.0.1", 0, true);
    EXPECT_EQ(JX_UDPBroadcast_ConfirmConfiguration("127.0.0.1", holder.Port(), "127.0.0.1", 9, kMac, 50, 200), 0);
    rwtest::ExpectReason(ROLLWISE_E_OPEN_FAILED, "127.0.0.1:" + std::to_string(holder.Port()) + ": Address already in use");
  }
  if (!rwtest::RunInPrivateNetwork()) return;
  SCOPED_TRACE("no route to the printer (only loopback here)");
  EXPECT_EQ(JX_UDPBroadcast_ConfirmConfiguration(nullptr, 0, "192.0.2.1", 3289, kMac, 50, 200), 0);
  rwtest::ExpectReason(ROLLWISE_E_IO, "cannot send the confirmation request to 192.0.2.1:3289: Network is unreachable");
}

TEST(VirtualPrinterConfig, AppliesAndConfirmsWhatIsAddressedToItsMac) {
  if (!rwtest::RunInPrivateNetwork()) return;
  auto args = rwtest::DiscoveryArgs("02-00-00-00-00-21", "Old name");
  args.push_back("--config");
  rwtest::VPrinterProcess printer(args);
  ASSERT_TRUE(printer.Ready());
  const char *mac = "02-00-00-00-00-21";
  auto broadcastName = [&](const char *to, const char *name) {
    return JX_UDPBroadcast_ConfigName(nullptr, 0, "255.255.255.255", 3289, to, name, 100, 300);
  };

  // The printer does not answer a request for another MAC, so the call times out with that MAC in
  // the message.
  EXPECT_EQ(broadcastName("02-00-00-00-00-22", "Not mine"), 0) << "another printer's request";
  rwtest::ExpectReason(ROLLWISE_E_TIMEOUT, "02-00-00-00-00-22");
  EXPECT_EQ(broadcastName(mac, "Front desk"), 1);
  EXPECT_EQ(JX_UDPBroadcast_ConfigIP(nullptr, 0, "255.255.255.255", 3289, mac, 1, "127.0.0.9", "255.255.0.0",
                                     "127.0.0.254", 100, 300),
            1);
  EXPECT_EQ(JX_UDPBroadcast_ConfirmConfiguration(nullptr, 0, "255.255.255.255", 3289, mac, 100, 300), 1);
  // Name, then address with flag 1, then confirmation are all applied; flag 1 appears as mode
  // 000C, matching the 00 0C bytes it puts in the request.
  EXPECT_EQ(printer.Control("network"), "ok mac=02-00-00-00-00-21 ip=127.0.0.9 mask=255.255.0.0 gateway=127.0.0.254 "
                                        "mode=000C confirmed=1 name=\"Front desk\"");

  // Its next discovery reply carries the new name, from the new address.
  rwtest::Reports reports;
  // The search can stop as soon as this report arrives; the check then requires it among the
  // reports seen.
  reports.enough = {{"127.0.0.1", mac, "127.0.0.9", "Front desk"}};
  reports.Search(3000);
  EXPECT_EQ(reports.seen.count({"127.0.0.1", mac, "127.0.0.9", "Front desk"}), 1u);
}

}  // namespace
