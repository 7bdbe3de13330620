// Two threads printing on one handle at once: each command must reach the
// device whole, on every port kind, even when a slow reader makes every
// write take many rounds of the device.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <barrier>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "port/memory_ports.h"
#include "rollwise.h"
#include "support/pty_port.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace std::chrono;


// Runs of equal bytes: 2 when both commands arrived whole.
int Runs(const std::string &s) {
  int runs = 0;
  for (size_t i = 0; i < s.size(); ++i)
    if (i == 0 || s[i] != s[i - 1]) ++runs;
  return runs;
}

// Reads in small pieces with a pause after each, until `want` bytes came or
// the other end stays quiet.
std::string ReadSlowly(int fd, size_t want) {
  std::string got;
  char piece[4096];
  while (got.size() < want) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0) break;
    ssize_t n = ::read(fd, piece, sizeof piece);
    if (n <= 0) break;
    got.append(piece, static_cast<size_t>(n));
    std::this_thread::sleep_for(100us);
  }
  return got;
}

// One port kind: opens a handle and collects what its device received.
class Device {
 public:
  explicit Device(int commandBytes) : commandBytes_(commandBytes) {}
  virtual ~Device() {
    if (reader_.joinable()) reader_.join();
  }
  virtual JX_HANDLE Open() = 0;
  // Everything the device got once both commands are written; closes the
  // handle (before or after the reader finishes, as the kind needs). Each
  // kind starts its reader only once its handle opened, since the reader
  // waits for the handle's end of the device.
  virtual std::string Collect(JX_HANDLE h) {
    reader_.join();
    JX_Port_Close(h);
    return got_;
  }

 protected:
  void StartReader(std::function<int()> fd) {
    reader_ = std::thread([this, fd] {
      int f = fd();
      got_ = ReadSlowly(f, 2 * static_cast<size_t>(commandBytes_));
    });
  }
  const int commandBytes_;
  std::thread reader_;
  std::string got_;
};

class TcpDevice : public Device {
 public:
  using Device::Device;
  ~TcpDevice() override {
    if (reader_.joinable()) reader_.join();
    if (conn_ >= 0) ::close(conn_);
    if (listener_ >= 0) ::close(listener_);
  }
  JX_HANDLE Open() override {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int small = 8192;  // accepted connections inherit the small window
    ::setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(listener_, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(listener_, 1) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr *>(&a), &len) != 0)
      return nullptr;
    JX_HANDLE h = JX_Port_OpenTcp(nullptr, "127.0.0.1", ntohs(a.sin_port), 3000, 0);
    if (h) StartReader([this] { return conn_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC); });
    return h;
  }
  // The close waits for the printer to hang up, so hang up first.
  std::string Collect(JX_HANDLE h) override {
    reader_.join();
    ::close(conn_);
    conn_ = -1;
    JX_Port_Close(h);
    return got_;
  }

 private:
  int listener_ = -1, conn_ = -1;
};

class SerialDevice : public Device {
 public:
  using Device::Device;
  JX_HANDLE Open() override {
    JX_HANDLE h = JX_Port_OpenCom(pty_.slavePath.c_str(), 115200, 8, 0, 0, 0, 0);
    if (h) StartReader([this] { return pty_.master; });
    return h;
  }

 private:
  rwtest::PtyDevice pty_;
};

// A file port on a named pipe: the reading end plays the slow device.
class FifoDevice : public Device {
 public:
  using Device::Device;
  ~FifoDevice() override {
    if (reader_.joinable()) reader_.join();
    if (fd_ >= 0) ::close(fd_);
    std::remove(path_.c_str());
  }
  JX_HANDLE Open() override {
    path_ = rwtest::ProcessTempDir() + "rollwise_write_exclusion_" + std::to_string(::getpid());
    std::remove(path_.c_str());
    if (::mkfifo(path_.c_str(), 0600) != 0) return nullptr;
    JX_HANDLE h = JX_Port_OpenFile(path_.c_str());
    if (h) StartReader([this] { return fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC); });
    return h;
  }
  // The file port buffers its tail until the close flushes it.
  std::string Collect(JX_HANDLE h) override {
    JX_Port_Close(h);
    reader_.join();
    return got_;
  }

 private:
  std::string path_;
  int fd_ = -1;
};

class MemoryDevice : public Device {
 public:
  using Device::Device;
  JX_HANDLE Open() override { return JX_Port_OpenMemoryBuffer(2 * commandBytes_); }
  std::string Collect(JX_HANDLE h) override {
    std::string got(reinterpret_cast<const char *>(JX_Port_GetMemoryBufferDataPointer(h)),
                    static_cast<size_t>(JX_Port_GetMemoryBufferDataLength(h)));
    JX_Port_Close(h);
    return got;
  }
};

struct Kind {
  const char *name;
  // Large enough that a write cannot go out in one round: TCP send buffers
  // grow to 4 MiB here, a terminal's or a pipe's hold some kilobytes.
  int commandBytes;
  std::function<std::unique_ptr<Device>(int commandBytes)> make;
};

void PrintTo(const Kind &kind, std::ostream *os) { *os << kind.name; }

class WriteExclusion : public ::testing::TestWithParam<Kind> {};

TEST_P(WriteExclusion, CommandsFromTwoThreadsArriveWhole) {
  const int size = GetParam().commandBytes;
  auto device = GetParam().make(size);
  JX_HANDLE h = device->Open();
  ASSERT_NE(h, nullptr);
  const std::string a(size, 'A'), b(size, 'B');
  int resultA = 0, resultB = 0;
  std::barrier start(2);
  std::thread ta([&] {
    start.arrive_and_wait();
    resultA = JX_Pos_PrintTextInBytes(h, a.data(), size);
  });
  std::thread tb([&] {
    start.arrive_and_wait();
    resultB = JX_Pos_PrintTextInBytes(h, b.data(), size);
  });
  ta.join();
  tb.join();
  EXPECT_EQ(resultA, 1);
  EXPECT_EQ(resultB, 1);
  const std::string got = device->Collect(h);
  EXPECT_EQ(got.size(), 2u * size);
  EXPECT_EQ(Runs(got), 2) << "the two commands were cut into each other";
}

INSTANTIATE_TEST_SUITE_P(
    PortKinds, WriteExclusion,
    ::testing::Values(Kind{"Tcp", 8 << 20, [](int n) { return std::make_unique<TcpDevice>(n); }},
                      Kind{"SerialPty", 1 << 20, [](int n) { return std::make_unique<SerialDevice>(n); }},
                      Kind{"FileOnPipe", 1 << 20, [](int n) { return std::make_unique<FifoDevice>(n); }},
                      Kind{"Memory", 1 << 20, [](int n) { return std::make_unique<MemoryDevice>(n); }}),
    [](const ::testing::TestParamInfo<Kind> &info) { return std::string(info.param.name); });

// The written callback runs once the write turn is given back: a callback
// that writes to its own port must not wait for itself.
TEST(WriteTurn, WrittenCallbackMayWriteToItsOwnPort) {
  rw::VqMemoryIO port;
  ASSERT_TRUE(port.OpenBuffer(64));
  static bool echoed;
  echoed = false;
  port.SetWrittenCallback(
      [](const uint8_t *bytes, int count, void *user) {
        if (echoed) return;
        echoed = true;
        static_cast<rw::VqMemoryIO *>(user)->Write(bytes, count, 1000);
      },
      &port);
  EXPECT_EQ(port.Write(reinterpret_cast<const uint8_t *>("ab"), 2, 1000), 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(port.GetData()), port.GetLength()), "abab");
}

}  // namespace
