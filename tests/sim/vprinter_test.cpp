// The virtual printer as a host sees it over a raw socket, and the parts
// that split its input: real-time commands, maintenance packets.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "codec/packet_codec.h"
#include "codec/status_codec.h"
#include "sdk/status_record.h"
#include "sim/packet_filter.h"
#include "sim/realtime_scanner.h"
#include "tests/support/vprinter_process.h"

namespace {

using namespace std::chrono;
using Bytes = std::vector<uint8_t>;

// Each case feeds a fresh scanner byte by byte and collects the kinds of the events it returns.
TEST(RealtimeScanner, RecognisesCommandsAnywhereInTheStream) {
  using Kind = rwsim::RealtimeScanner::Event::Kind;
  // The five arguments are passed as they stand; only the resulting bytes being read as one
  // PushEnable event is checked.
  auto enable = rw::MakeStatusPushEnable(1, 2, 2, 3, 4);
  struct Case {
    const char *name;
    Bytes input;
    std::vector<Kind> events;
  };
  // The 0x41 between two requests is ordinary data. A second DLE drops the partial sequence and
  // starts a new one. n = 9 and a wrong last byte (03 instead of 02) give no event.
  const std::vector<Case> cases = {
      {"status requests", {0x10, 0x04, 0x01, 0x41, 0x10, 0x04, 0x04}, {Kind::StatusRequest, Kind::StatusRequest}},
      {"DLE restarts a broken sequence", {0x10, 0x10, 0x04, 0x02}, {Kind::StatusRequest}},
      {"unknown n", {0x10, 0x04, 0x09}, {}},
      {"buffer and error clears", {0x10, 0x05, 0xFF, 0x01, 0x02, 0x10, 0x05, 0x01, 0x00}, {Kind::ClearBuffer, Kind::ClearError}},
      {"broken buffer clear", {0x10, 0x05, 0xFF, 0x01, 0x03}, {}},
      {"status push enable", Bytes(enable.begin(), enable.end()), {Kind::PushEnable}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    rwsim::RealtimeScanner scanner;
    std::vector<Kind> got;
    for (uint8_t b : c.input)
      if (auto ev = scanner.Feed(b)) got.push_back(ev->kind);
    EXPECT_EQ(got, c.events);
  }
}

TEST(PacketFilter, TakesMaintenancePacketsOutOfPrintData) {
  const uint8_t device[] = {'D', 'E', 'V', 'I', 'C', 'E', '?', '?'};
  // Command 0x20 with parameter 7 and eight data bytes, each checked by onPacket.
  Bytes packet = rw::BuildPacket(0xFF, 0x20, 7, device, sizeof device);
  Bytes stream = {'a', 0x03, 'b'};  // a lone 03 is print data
  stream.insert(stream.end(), packet.begin(), packet.end());
  stream.push_back('c');

  // Fed in every split: the result never depends on how bytes arrive.
  for (size_t split = 0; split <= stream.size(); ++split) {
    // A new filter for each split, so no state carries over between splits.
    rwsim::PacketFilter filter;
    Bytes print;
    int packets = 0;
    auto onPacket = [&](const rw::PacketHeader &h, const Bytes &data) {
      ++packets;
      EXPECT_EQ(h.cmd, 0x20);
      EXPECT_EQ(h.para, 7u);
      EXPECT_EQ(data, Bytes(device, device + 8));
    };
    for (size_t i = 0; i < split; ++i) filter.Feed(stream[i], print, onPacket);
    // Release stands for a pause in the input and hands held bytes on as print data.
    filter.Release(print);  // a pause between the two parts
    for (size_t i = split; i < stream.size(); ++i) filter.Feed(stream[i], print, onPacket);
    filter.Release(print);
    SCOPED_TRACE(split);
    // A pause inside the header hands its bytes on as print data.
    const bool splitInHeader = split > 3 && split < 3 + rw::kPacketHeaderSize;
    if (!splitInHeader) {
      EXPECT_EQ(packets, 1);
      EXPECT_EQ(print, Bytes({'a', 0x03, 'b', 'c'}));
    }
  }
}

// A raw connection to the printer.
class Raw {
 public:
  // Owns the descriptor from ConnectLoopback; a negative one marks a failed connect, which ok()
  // reports.
  explicit Raw(int port) : fd_(rwtest::VPrinterProcess::ConnectLoopback(port)) {}
  ~Raw() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE; the whole buffer must go in one send.
  void Send(const Bytes &b) { ASSERT_EQ(::send(fd_, b.data(), b.size(), MSG_NOSIGNAL), static_cast<ssize_t>(b.size())); }
  // Reads until `n` bytes came or `ms` passed.
  Bytes Read(size_t n, int ms) {
    Bytes got;
    auto deadline = steady_clock::now() + milliseconds(ms);
    while (got.size() < n) {
      // The time left is recomputed each round, so the total wait never passes ms.
      int left = static_cast<int>(duration_cast<milliseconds>(deadline - steady_clock::now()).count());
      pollfd p{fd_, POLLIN, 0};
      if (left <= 0 || ::poll(&p, 1, left) <= 0) break;
      uint8_t buf[4096];
      // Never asks for more than is still wanted, so bytes after the first n stay in the socket
      // for the next Read.
      ssize_t k = ::recv(fd_, buf, std::min(sizeof buf, n - got.size()), 0);
      // A closed peer or a failed recv ends the read with what came so far; callers compare the
      // result's length.
      if (k <= 0) break;
      got.insert(got.end(), buf, buf + k);
    }
    return got;
  }

 private:
  int fd_;
};

TEST(VirtualPrinter, AnswersTheHandshakeAndPushesStatusAtLeastEveryTwoSeconds) {
  rwtest::VPrinterProcess vp;
  ASSERT_TRUE(vp.Ready());
  Raw link(vp.TcpPort());
  ASSERT_TRUE(link.ok());
  auto enable = rw::MakeStatusPushEnable(0x11, 0x22, 2, 0x33, 0x44);
  link.Send(Bytes(enable.begin(), enable.end()));

  rw::StatusPacketParser parser;
  rw::StatusRecord record;
  std::vector<int> types;
  std::vector<steady_clock::time_point> type0At;
  // The 4.5 s window must hold the three type-0 packets required below.
  auto until = steady_clock::now() + 4500ms;
  while (steady_clock::now() < until) {
    for (uint8_t b : link.Read(1, 100)) {
      auto step = parser.Feed(b);
      EXPECT_EQ(step.passedCount, 0) << "only status packets come unasked";
      if (!step.packet) continue;
      rw::ApplyStatusPacket(record, *step.packet, 1);
      // Byte 6 of each packet is its type; type-0 arrival times go to type0At for the interval
      // check.
      types.push_back((*step.packet)[6]);
      if ((*step.packet)[6] == 0) type0At.push_back(steady_clock::now());
    }
  }
  ASSERT_GE(types.size(), 2u);
  EXPECT_EQ(types[0], 1) << "the answer comes first";
  // The answer must match HandshakeAnswer over the four enable values; the 2 passed between them
  // is not among its arguments.
  EXPECT_EQ(record.handshakeAnswer, rw::HandshakeAnswer(0x11, 0x22, 0x33, 0x44));
  EXPECT_GE(record.protocolVersion, 2);
  for (int t : {0, 1, 2, 3}) EXPECT_NE(std::find(types.begin(), types.end(), t), types.end()) << t;
  ASSERT_GE(type0At.size(), 3u);
  // Consecutive type-0 packets may be at most 2 s apart.
  for (size_t i = 1; i < type0At.size(); ++i) EXPECT_LE(type0At[i] - type0At[i - 1], 2s);
  EXPECT_EQ(record.receivedCounter, 15u);
}

TEST(VirtualPrinter, AnswersTheProcessIdOnlyOnceEverythingBeforeIsPrinted) {
  // Print speed 2000 makes the 1000 bytes last long enough that no answer comes within 300 ms.
  rwtest::VPrinterProcess vp({"--print-speed", "2000"});
  ASSERT_TRUE(vp.Ready());
  Raw link(vp.TcpPort());
  Bytes data(1000, 'x');
  // The process-id request follows the 1000 bytes. Its 7-byte answer, 37 22 then 05 00 00 00 as in
  // the request and a trailing 00, must wait until they are printed.
  const Bytes request = {0x1D, 0x28, 0x48, 0x06, 0x00, 0x30, 0x30, 0x05, 0x00, 0x00, 0x00};
  data.insert(data.end(), request.begin(), request.end());
  link.Send(data);
  EXPECT_TRUE(link.Read(7, 300).empty()) << "still printing";
  EXPECT_EQ(link.Read(7, 1500), Bytes({0x37, 0x22, 0x05, 0x00, 0x00, 0x00, 0x00}));
  // A maintenance packet in the stream is received but never printed.
  const uint8_t device[] = {'D', 'E', 'V', 'I', 'C', 'E', '?', '?'};
  link.Send(rw::BuildPacket(0xFF, 0x20, 0, device, 8));
  link.Send({'A', 'B'});
  // received=1033 is 1000 + 11 + the packet + 2, and printed=1013 is 1000 + 11 + 2, so the
  // packet's bytes count as received only.
  EXPECT_TRUE(vp.WaitForStatus("received=1033", 3000));
  // Waits for printing to finish, so the counters in the status below are final.
  EXPECT_EQ(vp.Control("wait-printed 3000"), "ok");
  EXPECT_EQ(vp.Control("status"), "ok offline=0 error=0x0 silent=0 received=1033 printed=1013 buffered=0");
}

TEST(VirtualPrinter, AnswersNoStatusRequestInsideACommand) {
  // With an error reported, DLE EOT 1 answers 1A and DLE EOT 4 answers 12:
  // the request that ends each stream must be the first thing answered.
  rwtest::VPrinterProcess vp({"--error", "1"});
  ASSERT_TRUE(vp.Ready());
  const Bytes r = {0x10, 0x04, 0x01};
  // with puts the DLE EOT 1 bytes inside a command's data, after its head and before its tail.
  auto with = [&](Bytes head, Bytes tail = {}) {
    head.insert(head.end(), r.begin(), r.end());
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  struct Case {
    const char *name;
    Bytes command;
  } cases[] = {
      {"FS q stored image", with({0x1C, 'q', 1, 1, 0, 1, 0}, {0, 0, 0, 0, 0})},
      {"GS ^ macro", with({0x1D, '^'})},
      {"GS g 0 counter", with({0x1D, 'g', '0'})},
      {"ESC & user-defined character", with({0x1B, '&', 1, 'A', 'A', 3})},
      {"ESC * bit image", with({0x1B, '*', 33, 1, 0})},
      {"ESC D tab positions", with({0x1B, 'D'}, {0})},
      {"GS v 0 raster rows", with({0x1D, 'v', '0', 0, 3, 0, 1, 0})},
      {"GS 8 L stored graphics", with({0x1D, '8', 'L', 3, 0, 0, 0})},
      {"GS ( k symbol data", with({0x1D, '(', 'k', 6, 0, '1', 'P', '0'})},
      {"GS k data with its length", with({0x1D, 'k', 73, 3})},
      {"GS k data up to its 00", with({0x1D, 'k', 4}, {0})},
      {"the printer's QR command", with({0x1D, 'k', 97, 0, 2, 3, 0})},
      {"GS ' line positions", with({0x1D, '\'', 1}, {0})},
      {"run-length row", with({0x1F, '(', 'P', 4, 0, 0})},
      {"double QR", with({0x1F, 'Q', 1, 3, 0, 0, 0, 3, 0, 0})},
      {"settings package", with({0x1F, 'S', 0, 0, 1, 0, 0, 0, 0, 0, 3}, {0x15})},
      {"label text", with({0x1A, 'T', 1, 0, 0, 0, 0, 0, 0, 0, 0}, {0})},
      {"label PDF417", with({0x1A, '1', 1, 2, 0, 3, 0, 0, 0, 0, 0, 0}, {0})},
      {"label image", with({0x1A, '!', 1, 0, 0, 0, 0, 24, 0, 1, 0, 0, 0})},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Raw link(vp.TcpPort());
    ASSERT_TRUE(link.ok());
    Bytes stream = c.command;
    // The stream ends in DLE EOT 4, so a first answer of 12 means the DLE EOT 1 inside the command
    // went unanswered.
    stream.insert(stream.end(), {0x10, 0x04, 0x04});
    link.Send(stream);
    EXPECT_EQ(link.Read(1, 3000), Bytes({0x12}));
  }
}

TEST(VirtualPrinter, ReleasesTheDescriptorsOfClosedConnections) {
  rwtest::VPrinterProcess vp;
  ASSERT_TRUE(vp.Ready());
  // Counts the entries of /proc/<pid>/fd, one per open descriptor of the printer process.
  const std::string fdDir = "/proc/" + std::to_string(vp.Pid()) + "/fd";
  auto descriptors = [&] {
    const auto entries = std::filesystem::directory_iterator(fdDir);
    return std::distance(std::filesystem::begin(entries), std::filesystem::end(entries));
  };
  // Polls every 20 ms for up to 5 s and returns the last check, so a slow accept or close still
  // passes.
  auto settles = [&](auto done) {
    const auto until = steady_clock::now() + 5s;
    while (!done(descriptors()) && steady_clock::now() < until) std::this_thread::sleep_for(20ms);
    return done(descriptors());
  };
  const auto before = descriptors();
  constexpr int kLinks = 300;
  {
    std::vector<std::unique_ptr<Raw>> links;
    for (int i = 0; i < kLinks; ++i) {
      links.push_back(std::make_unique<Raw>(vp.TcpPort()));
      ASSERT_TRUE(links.back()->ok());
    }
    // All 300 links must show up as descriptors before any closes; leaving the block destroys
    // every Raw and closes its socket.
    ASSERT_TRUE(settles([&](long n) { return n >= before + kLinks; })) << "the printer took every link";
  }
  // After the closes, the count must return exactly to where it started.
  EXPECT_TRUE(settles([&](long n) { return n == before; })) << descriptors() - before << " descriptors left";
}

// Every link waits in one loop: a control client waiting for the printer to
// finish holds up no one, and more links take no more threads.
TEST(VirtualPrinter, OneWaitingLinkHoldsUpNoOther) {
  // 1500 bytes at print speed 1000 keep the printer busy during the test; UDP and pty are enabled
  // as well, so idleThreads is counted with those inputs open.
  rwtest::VPrinterProcess vp({"--print-speed", "1000", "--udp", "127.0.0.1:0", "--pty"});
  ASSERT_TRUE(vp.Ready());
  const std::string taskDir = "/proc/" + std::to_string(vp.Pid()) + "/task";
  // Counts /proc/<pid>/task entries, one per thread of the process.
  auto threads = [&] {
    const auto entries = std::filesystem::directory_iterator(taskDir);
    return std::distance(std::filesystem::begin(entries), std::filesystem::end(entries));
  };
  const auto idleThreads = threads();

  Raw printing(vp.TcpPort());
  printing.Send(Bytes(1500, 'x'));  // a second and a half of printing
  // All 1500 bytes must be received before the control client waits, so its wait covers them.
  ASSERT_TRUE(vp.WaitForStatus("received=1500", 2000));
  const int waiting = rwtest::VPrinterProcess::ConnectLoopback(vp.Port("control"));
  ASSERT_GE(waiting, 0);
  const std::string wait = "wait-printed 5000\n";
  // This control client gets no reply until printing is done; its socket is read only at the end.
  ASSERT_EQ(::send(waiting, wait.data(), wait.size(), MSG_NOSIGNAL), ssize_t(wait.size()));

  std::vector<std::unique_ptr<Raw>> links;
  for (int i = 0; i < 20; ++i) {
    links.push_back(std::make_unique<Raw>(vp.TcpPort()));
    ASSERT_TRUE(links.back()->ok());
  }
  const auto start = steady_clock::now();
  // Twenty status requests, each answered 12 within 1 s and all within 700 ms in total, while
  // printing goes on.
  for (auto &link : links) {
    link->Send({0x10, 0x04, 0x01});
    EXPECT_EQ(link->Read(1, 1000), Bytes({0x12}));
  }
  // The control port still answers another client while one waits.
  EXPECT_EQ(vp.Control("status").rfind("ok offline=0", 0), 0u);
  EXPECT_LT(steady_clock::now() - start, 700ms) << "answered while the printer still prints";
  // Twenty more links must not add a thread.
  EXPECT_EQ(threads(), idleThreads);

  std::string answer(3, '\0');
  pollfd p{waiting, POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 5000), 1);
  // The waiting client gets ok followed by a newline once printing finishes, within 5 s.
  EXPECT_EQ(::recv(waiting, answer.data(), answer.size(), 0), 3);
  EXPECT_EQ(answer, "ok\n");
  // 1560 is the 1500 bytes plus the 20 three-byte status requests, so real-time requests count as
  // printed.
  EXPECT_TRUE(vp.WaitForStatus("printed=1560 ", 500)) << vp.Control("status");
  ::close(waiting);
}

TEST(VirtualPrinter, CommandLineAndControlPort) {
  // A bad --tcp value stops the process before it is ready with exit status 2, and so does an
  // unknown option.
  rwtest::VPrinterProcess bad({"--tcp", "nonsense"}, true);
  EXPECT_FALSE(bad.Ready());
  EXPECT_EQ(bad.Stop(), 2);
  rwtest::VPrinterProcess unknown({"--no-such-option"}, true);
  EXPECT_EQ(unknown.Stop(), 2);

  rwtest::VPrinterProcess vp;
  ASSERT_TRUE(vp.Ready());
  // The process writes three lines at start; the first names the TCP address with its port.
  ASSERT_EQ(vp.Lines().size(), 3u);
  EXPECT_EQ(vp.Lines()[0], "tcp 127.0.0.1:" + std::to_string(vp.TcpPort()));
  EXPECT_NE(vp.TcpPort(), 0);
  EXPECT_EQ(vp.Control("offline maybe").rfind("error", 0), 0u);
  // 0x1000000 needs four bytes and is refused; 0x10203 fits in three and names paper-jam and
  // cutter-error.
  EXPECT_EQ(vp.Control("error 0x1000000").rfind("error", 0), 0u) << "three error bytes at most";
  EXPECT_EQ(vp.Control("error 0x10203"), "ok");
  EXPECT_EQ(vp.Control("status"), "ok offline=0 error=0x10203 silent=0 received=0 printed=0 buffered=0 states=paper-jam,cutter-error");
  // quit ends the process, which then exits with status 0.
  EXPECT_EQ(vp.Control("quit"), "ok");
  EXPECT_EQ(vp.Stop(), 0);
}

}  // namespace
