// Network printer discovery: the reply formats, and searches in a private
// network against virtual printers and against a stand-in that answers
// with datagrams of every wrong shape.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "codec/discovery_codec.h"
#include "tests/netprov/netprov_support.h"
#include "tests/support/netns.h"

namespace {

using namespace std::chrono;
using rwtest::Bytes;
using rwtest::Report;

// Builds a zero-filled datagram of `size` bytes (184 by default) with the six-byte signature at
// offset 0, the MAC at 14 and the name from offset 56; every byte not written stays 0, and that 0
// is what ends a shorter name.
Bytes EpsonReply(const Bytes &mac, const std::string &name, size_t size = 184) {
  Bytes reply(size, 0);
  std::memcpy(reply.data(), "EPSONq", 6);
  std::copy(mac.begin(), mac.end(), reply.begin() + 14);
  std::copy(name.begin(), name.end(), reply.begin() + 56);
  return reply;
}

// Same idea at 302 bytes by default: signature at offset 0, MAC at 78 and no name field, so a
// parsed reply of this kind carries an empty name.
Bytes StrReply(const Bytes &mac, size_t size = 302) {
  Bytes reply(size, 0);
  std::memcpy(reply.data(), "STR_BCAST", 9);
  std::copy(mac.begin(), mac.end(), reply.begin() + 78);
  return reply;
}

// Each case feeds one datagram to the parser; MAC and name are checked only for the cases that
// must be accepted, and all of them share the same MAC.
TEST(DiscoveryReply, OnlyExactLengthsAndSignaturesCount) {
  const Bytes mac = {0x00, 0x11, 0x22, 0xAA, 0xBB, 0xCC};
  Bytes fullName = EpsonReply(mac, "");
  // Offsets 56 to 183 make 128 bytes, matching the expected std::string(128, 'n'), so the parser
  // has to stop at the datagram's end when no 0 byte comes.
  std::fill(fullName.begin() + 56, fullName.end(), 'n');  // no 00 before the datagram ends
  Bytes lowerStr = StrReply(mac);
  // Only the first letter changes case, so the signature check must compare exactly and not ignore
  // case.
  lowerStr[0] = 's';
  // `accepted` says whether the datagram must parse; `printerName` is compared only when it does.
  struct Case {
    const char *name;
    Bytes datagram;
    bool accepted;
    std::string printerName;
  } cases[] = {
      {"EPSON reply", EpsonReply(mac, "Kitchen"), true, "Kitchen"},
      {"EPSON reply without a name", EpsonReply(mac, ""), true, ""},
      {"name up to the datagram's end", fullName, true, std::string(128, 'n')},
      {"STR_BCAST reply", StrReply(mac), true, ""},
      {"EPSON reply one byte short", EpsonReply(mac, "x", 183), false, ""},
      {"EPSON reply one byte long", EpsonReply(mac, "x", 185), false, ""},
      {"STR_BCAST reply one byte short", StrReply(mac, 301), false, ""},
      {"STR_BCAST reply one byte long", StrReply(mac, 303), false, ""},
      {"our own query heard back", Bytes(rw::EpsonQuery().begin(), rw::EpsonQuery().end()), false, ""},
      {"EPSON length, STR_BCAST signature", StrReply(mac, 184), false, ""},
      {"STR_BCAST signature off by one letter", lowerStr, false, ""},
      {"empty datagram", {}, false, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const auto reply = rw::ParseDiscoveryReply(c.datagram.data(), c.datagram.size());
    // ASSERT rather than EXPECT: when acceptance differs, the test stops before `reply` is
    // dereferenced below.
    ASSERT_EQ(reply.has_value(), c.accepted);
    if (!reply) continue;
    EXPECT_EQ(rw::MacText(reply->mac), "00-11-22-AA-BB-CC");
    EXPECT_EQ(reply->name, c.printerName);
  }
}

TEST(NetPrinterSearch, FindsOneThenTwoVirtualPrinters) {
  // When RunInPrivateNetwork returns false, the test ends here with no checks.
  if (!rwtest::RunInPrivateNetwork()) return;
  const std::string lo = "127.0.0.1";
  rwtest::VPrinterProcess kitchen(rwtest::DiscoveryArgs("02-00-00-00-00-0A", "Kitchen"));
  ASSERT_TRUE(kitchen.Ready());
  rwtest::Reports one;
  // Reports are (local address, MAC, printer address, name), one per query kind; Search cancels
  // once both have come, so equality below also fails on any extra report.
  one.enough = {{lo, "02-00-00-00-00-0A", lo, "Kitchen"}, {lo, "02-00-00-00-00-0A", lo, lo}};
  one.Search(3000);
  EXPECT_EQ(one.seen, one.enough) << "one reply to each query, the STR_BCAST one named by the address";
  // The search ended because Collect set the cancel flag, so the last reason on this thread is the
  // cancellation, not a failure.
  rwtest::ExpectReason(ROLLWISE_E_CANCELLED, "cancelled");

  // A printer without a name is reported by its address.
  rwtest::VPrinterProcess unnamed(rwtest::DiscoveryArgs("02-00-00-00-00-0B", ""));
  ASSERT_TRUE(unnamed.Ready());
  rwtest::Reports two;
  two.enough = one.enough;
  // Only one tuple is added for the unnamed printer: its EPSON reply, named by its address, equals
  // its STR_BCAST report, and the set holds them once.
  two.enough.insert({{lo, "02-00-00-00-00-0B", lo, lo}});
  two.Search(3000);
  EXPECT_EQ(two.seen, two.enough);
}

// Every local address searches on its own ports; a reply names the one it
// arrived on, so a printer reachable from two is reported from both.
TEST(NetPrinterSearch, ReportsTheLocalAddressEachReplyArrivedOn) {
  if (!rwtest::RunInPrivateNetwork()) return;
  // Gives the private network's loopback a second address, so the search has two local addresses
  // to search from.
  ASSERT_EQ(std::system("ip addr add 127.0.0.2/8 dev lo"), 0);
  rwtest::VPrinterProcess printer(rwtest::DiscoveryArgs("02-00-00-00-00-0C", "Hall"));
  ASSERT_TRUE(printer.Ready());
  rwtest::Reports reports;
  // The local address differs between the two reports while the printer's address stays 127.0.0.1.
  reports.enough = {{"127.0.0.1", "02-00-00-00-00-0C", "127.0.0.1", "Hall"},
                    {"127.0.0.2", "02-00-00-00-00-0C", "127.0.0.1", "Hall"}};
  reports.Search(3000);
  // Counts each expected report instead of comparing the sets, so other reports, such as the
  // STR_BCAST ones, may appear as well; the message names the local address that is missing.
  for (const Report &r : reports.enough) EXPECT_EQ(reports.seen.count(r), 1u) << std::get<0>(r);
}

// A stand-in printer answers every query with replies of every wrong shape
// around one good one: only the good ones are reported.
TEST(NetPrinterSearch, ReportsOnlyWellFormedReplies) {
  if (!rwtest::RunInPrivateNetwork()) return;
  const Bytes mac = {0x02, 0, 0, 0, 0, 0x0D};
  // Both usual ports on every address; UdpSocket sets SO_REUSEADDR unless asked to be exclusive.
  rwtest::UdpSocket epson("0.0.0.0", 3289), str("0.0.0.0", 22222);
  std::atomic<bool> stop{false};
  std::thread printer([&] {
    Bytes query;
    sockaddr_in from{};
    Bytes noise(500);
    // A fixed pattern whose first byte is 11, so its 184-byte slice has the EPSON reply length
    // without its signature.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 37 + 11);
    while (!stop) {
      // Each socket is polled for at most 5 ms in turn, so `stop` is looked at within about 10 ms.
      for (auto *socket : {&epson, &str}) {
        if (!socket->Receive(&query, &from, 5)) continue;
        // The wrong replies, one byte off in length, empty, noise of two sizes and the query
        // echoed back, all come before the good one, so the search must skip them and keep
        // listening.
        for (const Bytes &wrong : {EpsonReply(mac, "Short", 183), EpsonReply(mac, "Long", 185), StrReply(mac, 301),
                                   StrReply(mac, 303), Bytes{}, Bytes(noise.begin(), noise.begin() + 184), noise, query})
          socket->SendTo(wrong, from);
        // The good reply matches the port it answers on: a named EPSON reply, or a STR_BCAST one
        // without a name.
        socket->SendTo(socket == &epson ? EpsonReply(mac, "Good") : StrReply(mac), from);
      }
    }
  });
  rwtest::Reports reports;
  reports.enough = {{"127.0.0.1", "02-00-00-00-00-0D", "127.0.0.1", "Good"},
                    {"127.0.0.1", "02-00-00-00-00-0D", "127.0.0.1", "127.0.0.1"}};
  reports.Search(3000);
  stop = true;
  printer.join();
  // Equality: a report made from any wrong reply would be an extra element.
  EXPECT_EQ(reports.seen, reports.enough);
}

// Counts the queries that reach ports 3289 and 22222 while it lives.
struct QueryCounter {
  // Members are set up in declaration order, so both sockets and `stop` exist before the thread
  // below starts reading them.
  rwtest::UdpSocket epson{"0.0.0.0", 3289}, str{"0.0.0.0", 22222};
  std::atomic<int> epsonQueries{0}, strQueries{0};
  std::atomic<bool> stop{false};
  std::thread thread{[this] {
    Bytes query;
    sockaddr_in from{};
    while (!stop) {
      // Only datagrams of query length count, 14 bytes on the EPSON port and 28 on the STR_BCAST
      // one; the 2 ms polls keep the loop checking `stop` often.
      if (epson.Receive(&query, &from, 2)) epsonQueries += query.size() == 14;
      if (str.Receive(&query, &from, 2)) strQueries += query.size() == 28;
    }
  }};
  ~QueryCounter() {
    stop = true;
    thread.join();
  }
};

TEST(NetPrinterSearch, LastsItsWholeSecondsAndOneMoreRepeatingTheQueries) {
  if (!rwtest::RunInPrivateNetwork()) return;
  QueryCounter counter;
  const auto start = steady_clock::now();
  // With no cancel flag and no callback, the search runs for its whole 3000 ms.
  EXPECT_EQ(JX_Port_EnumNetPrinter(3000, nullptr, nullptr, nullptr), 0);
  const auto took = steady_clock::now() - start;
  EXPECT_GE(took, milliseconds(3000));
  EXPECT_LT(took, milliseconds(5500)) << "with room for a loaded machine";
  // Running to the time-out is not a failure: the reason stays OK, unlike after a cancel.
  EXPECT_EQ(rollwise_last_error(), ROLLWISE_E_OK) << rollwise_last_error_message();
  // A short pause, so queries still on their way reach the counter before the counts are read.
  std::this_thread::sleep_for(milliseconds(20));
  // About four rounds a second: a slow machine may lose some, but a search
  // that stops repeating or never pauses shows.
  for (int queries : {counter.epsonQueries.load(), counter.strQueries.load()}) {
    EXPECT_GE(queries, 6);
    EXPECT_LE(queries, 17);
  }
}

TEST(NetPrinterSearch, CancelEndsItAtOnce) {
  if (!rwtest::RunInPrivateNetwork()) return;
  {
    SCOPED_TRACE("cancelled before it starts: ports open and close, no query goes out");
    QueryCounter counter;
    // The flag is already 1 on entry; alignas meets what std::atomic_ref needs for the search's
    // reads of it.
    alignas(std::atomic_ref<int>::required_alignment) int cancel = 1;
    const auto start = steady_clock::now();
    EXPECT_EQ(JX_Port_EnumNetPrinter(3000, &cancel, nullptr, nullptr), 0);
    EXPECT_LT(steady_clock::now() - start, milliseconds(500));
    rwtest::ExpectReason(ROLLWISE_E_CANCELLED, "cancelled");
    // Waits so that any query that had gone out would have been counted.
    std::this_thread::sleep_for(milliseconds(50));
    EXPECT_EQ(counter.epsonQueries + counter.strQueries, 0);
  }
  {
    SCOPED_TRACE("cancelled while it searches");
    // Starts at 0 and is set through std::atomic_ref from the other thread, since the search reads
    // it at the same time.
    alignas(std::atomic_ref<int>::required_alignment) int cancel = 0;
    steady_clock::time_point cancelled;
    std::thread canceller([&] {
      std::this_thread::sleep_for(milliseconds(400));
      // The time is taken before the flag flips, so the measured delay cannot come out short.
      cancelled = steady_clock::now();
      std::atomic_ref<int>(cancel).store(1);
    });
    EXPECT_EQ(JX_Port_EnumNetPrinter(3000, &cancel, nullptr, nullptr), 0);
    const auto returned = steady_clock::now();
    // Joined before `cancelled` is read, since the other thread wrote it.
    canceller.join();
    // Long before its three seconds; bench_discovery measures how soon.
    EXPECT_LT(returned - cancelled, milliseconds(1500)) << "the search looks at its cancel flag every 5 ms";
    rwtest::ExpectReason(ROLLWISE_E_CANCELLED, "cancelled");
  }
}

TEST(NetPrinterSearch, WithoutAPortItReportsWhyAndReturns) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own to check memory";
#endif
  if (!rwtest::RunInPrivateNetwork()) return;
  // No descriptor can be made: neither the address list nor any port.
  rlimit saved{};
  // Saved so the limit can be restored after the call.
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  // dup returns the lowest free descriptor; closing it and setting the soft limit to its number
  // refuses every new one: if 0 to 4 are open, `next` is 5 and a limit of 5 allows only 0 to 4.
  const int next = ::dup(0);
  ::close(next);
  rlimit none = saved;
  none.rlim_cur = static_cast<rlim_t>(next);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
  int reports = 0;
  const auto start = steady_clock::now();
  // The callback counts reports through its user pointer; none may come.
  const int result = JX_Port_EnumNetPrinter(
      3000, nullptr, [](const char *, const char *, const char *, const char *, void *n) { ++*static_cast<int *>(n); },
      &reports);
  const auto took = steady_clock::now() - start;
  // Restored before any check, so the rest of the run has its descriptors back.
  setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(result, 0);
  EXPECT_LT(took, milliseconds(2000)) << "it gives up at once rather than waiting out its three seconds";
  EXPECT_EQ(reports, 0);
  // The reason names the address that could not be opened, together with the system's error text.
  rwtest::ExpectReason(ROLLWISE_E_OPEN_FAILED, "0.0.0.0: Too many open files");
}

}  // namespace
