// The common port operations every transport inherits: the close protocol,
// writes and the worker's reads, on memory and pseudo-terminal ports.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "port/memory_ports.h"
#include "port/port_log.h"
#include "support/pty_port.h"
#include "tests/support/temp_folder.h"

using namespace std::chrono;

namespace {

TEST(CloseProtocol, ClosedCallbackOnceAndNoWritesAfterwards) {
  rw::VqMemoryIO port;
  ASSERT_TRUE(port.OpenBuffer(16));
  // Static counters, since a lambda that captures nothing is needed for these callbacks.
  static int closed = 0, written = 0;
  port.SetClosedCallback([](void *) { closed++; }, nullptr);
  port.SetWrittenCallback([](const uint8_t *, int, void *) { written++; }, nullptr);
  port.Close();
  // A second Close must not run the closed callback again.
  port.Close();
  EXPECT_EQ(closed, 1);
  // Refused with -1, and the written callback does not run.
  EXPECT_EQ(port.Write(reinterpret_cast<const uint8_t *>("a"), 1, 10), -1);
  EXPECT_EQ(written, 0);
}

// What the worker hands to the received callback, in order.
struct Received {
  std::mutex m;
  std::string bytes;
  static void Collect(const uint8_t *b, int n, void *user) {
    auto *r = static_cast<Received *>(user);
    std::lock_guard lock(r->m);
    r->bytes.append(reinterpret_cast<const char *>(b), static_cast<size_t>(n));
  }
  // Polls every millisecond until `n` bytes have come or `limit` has passed, returning whatever
  // was collected; the lock is released during the sleep so Collect can append.
  std::string WaitFor(size_t n, milliseconds limit) {
    const auto end = steady_clock::now() + limit;
    for (;;) {
      {
        std::lock_guard lock(m);
        if (bytes.size() >= n || steady_clock::now() >= end) return bytes;
      }
      std::this_thread::sleep_for(1ms);
    }
  }
};

TEST(PtyPort, WritesReachTheDeviceAndTheWorkerDeliversWhatItSends) {
  rwtest::PtyDevice dev;
  rwtest::PtyPort port;
  Received received;
  port.SetReceivedCallback(&Received::Collect, &received);
  ASSERT_TRUE(port.Open(dev.slavePath.c_str()));
  EXPECT_EQ(port.Write(reinterpret_cast<const uint8_t *>("hello"), 5, 1000), 5);
  EXPECT_EQ(dev.Receive(5), "hello");
  dev.Send("abc\n", 4);
  dev.Send("def", 3);
  // The two sends may arrive in any number of callbacks; Collect appends, so only the joined text
  // is checked.
  EXPECT_EQ(received.WaitFor(7, 2s), "abc\ndef");
  port.Close();
  EXPECT_EQ(port.Write(reinterpret_cast<const uint8_t *>("x"), 1, 100), -1);
}

TEST(PortLog, WritesStampedLinesIntoACreatedDirectoryChain) {
  std::string dir = rwtest::ProcessTempDir() + "rollwise-log-test/a/b/x.txt";  // a name with a dot is a file
  rw::PortLog log;
  log.SetDirectory(dir.c_str());
  log.Append("Opening... %s\r\n");  // text is never a format
  std::string folder = rwtest::ProcessTempDir() + "rollwise-log-test/a/b";
  std::string name = rw::LogFileNameNow();
  ASSERT_EQ(name.rfind("log-", 0), 0u);
  // Find the one log file written.
  std::string cmd = "cat " + folder + "/log-*.txt";
  FILE *p = popen(cmd.c_str(), "r");
  char line[256] = {};
  ASSERT_NE(fgets(line, sizeof line, p), nullptr);
  pclose(p);
  std::string s(line);
  // Only the length is compared with a sample line: the stamp's date, time and three-digit
  // milliseconds, then the text; the literal %s shows the text was not used as a format.
  EXPECT_EQ(s.size(), std::string("2026-01-01 00:00:00 000 Opening... %s\r\n").size());
  EXPECT_NE(s.find(" Opening... %s"), std::string::npos);
}

}  // namespace
