// The common port operations every transport inherits: filtering, the
// close protocol and the composite reads, on memory and pseudo-terminal
// ports.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>

#include "port/filter.h"
#include "port/memory_ports.h"
#include "port/port_log.h"
#include "support/pty_port.h"

using namespace std::chrono;

namespace {

TEST(ByteAlignmentFilter, PadsToWholeBlocksAndReportsTheCallersCount) {
  rw::VqMemoryIO port;
  ASSERT_TRUE(port.OpenBuffer(256));
  rw::VqFilter_ByteAlignment filter(64, 0xEE);
  port.SetWriteFilter(&filter);
  std::string data(65, 'x');
  EXPECT_EQ(port.Write(reinterpret_cast<const uint8_t *>(data.data()), 65, 10), 65);
  EXPECT_EQ(port.GetLength(), 128u);
  EXPECT_EQ(port.GetData()[65], 0xEE);
  filter.SetBlockSize(0);
  EXPECT_EQ(port.Write(reinterpret_cast<const uint8_t *>(data.data()), 65, 10), 0);
  EXPECT_EQ(port.GetLength(), 128u);
}

TEST(CloseProtocol, ClosedCallbackOnceAndNoWritesAfterwards) {
  rw::VqMemoryIO port;
  ASSERT_TRUE(port.OpenBuffer(16));
  static int closed = 0, written = 0;
  port.SetClosedCallback([](void *) { closed++; }, nullptr);
  port.SetWrittenCallback([](const uint8_t *, int, void *) { written++; }, nullptr);
  port.Close();
  port.Close();
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(port.Write(reinterpret_cast<const uint8_t *>("a"), 1, 10), -1);
  EXPECT_EQ(written, 0);
}

struct PtyFixture : ::testing::Test {
  rwtest::PtyDevice dev;
  rwtest::PtyPort port;
  void SetUp() override { ASSERT_TRUE(port.Open(dev.slavePath.c_str())); }
  void TearDown() override { port.Close(); }
};

TEST_F(PtyFixture, WritesReachTheDeviceAndReadsComeThroughTheWorker) {
  EXPECT_EQ(port.Write(reinterpret_cast<const uint8_t *>("hello"), 5, 1000), 5);
  EXPECT_EQ(dev.Receive(5), "hello");
  dev.Send("abc\n", 4);
  uint8_t buf[8] = {};
  EXPECT_EQ(port.ReadUntilByte(buf, 8, 2000, '\n'), 4);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(buf), 4), "abc\n");
}

TEST_F(PtyFixture, ReadUntilPatternRestartsItsMatchLikeThePrinterExpects) {
  // Pattern 41 41 42 against 41 41 41 42: the third 41 restarts the match at
  // one, so the 42 does not complete it.
  dev.Send("\x41\x41\x41\x42", 4);
  uint8_t buf[4];
  bool found = true;
  const uint8_t pattern[] = {0x41, 0x41, 0x42};
  EXPECT_EQ(port.ReadUntilPattern(buf, 4, 1000, pattern, 3, &found), 4);
  EXPECT_FALSE(found);
}

TEST_F(PtyFixture, QueryResendsOncePerSecondUntilItGivesUp) {
  const uint8_t cmd[] = {0x10, 0x04, 0x01};
  auto start = steady_clock::now();
  EXPECT_EQ(port.Query(cmd, 3, 1500), -1);
  auto ms = duration_cast<milliseconds>(steady_clock::now() - start).count();
  EXPECT_GE(ms, 2000);
  EXPECT_LT(ms, 4500);
  std::string sent = dev.Receive(9, 100);
  EXPECT_GE(sent.size(), 6u);
  EXPECT_EQ(sent.size() % 3, 0u);
}

TEST_F(PtyFixture, QueryReturnsTheAnswerByte) {
  std::thread answer([&] {
    dev.Receive(3);
    dev.Send("\x12", 1);
  });
  const uint8_t cmd[] = {0x10, 0x04, 0x01};
  EXPECT_EQ(port.Query(cmd, 3, 3000), 0x12);
  answer.join();
}

TEST(PortLog, WritesStampedLinesIntoACreatedDirectoryChain) {
  std::string dir = ::testing::TempDir() + "rollwise-log-test/a/b/x.txt";  // a name with a dot is a file
  rw::PortLog log;
  log.SetDirectory(dir.c_str());
  log.Append("Opening... %s\r\n");  // text is never a format
  std::string folder = ::testing::TempDir() + "rollwise-log-test/a/b";
  std::string name = rw::LogFileNameNow();
  ASSERT_EQ(name.rfind("log-", 0), 0u);
  // Find the one log file written.
  std::string cmd = "cat " + folder + "/log-*.txt";
  FILE *p = popen(cmd.c_str(), "r");
  char line[256] = {};
  ASSERT_NE(fgets(line, sizeof line, p), nullptr);
  pclose(p);
  std::string s(line);
  EXPECT_EQ(s.size(), std::string("2026-01-01 00:00:00 000 Opening... %s\r\n").size());
  EXPECT_NE(s.find(" Opening... %s"), std::string::npos);
}

TEST(SettingsFolder, IsPrivateAndRefusesALink) {
  std::string tmp = ::testing::TempDir() + "rollwise-settings-test";
  std::string cmd = "rm -rf " + tmp + " && mkdir -p " + tmp;
  ASSERT_EQ(system(cmd.c_str()), 0);
  setenv("XDG_RUNTIME_DIR", tmp.c_str(), 1);
  auto folder = rw::SettingsFolder();
  ASSERT_TRUE(folder.has_value());
  EXPECT_EQ(*folder, tmp + "/rollwise");
  struct stat st{};
  ASSERT_EQ(stat(folder->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(system(("rm -rf " + *folder + " && ln -s /tmp " + *folder).c_str()), 0);
  EXPECT_FALSE(rw::SettingsFolder().has_value());
  unsetenv("XDG_RUNTIME_DIR");
}

TEST(DebugLogSetting, KeepsAtMost4095BytesAndTurnsOff) {
  std::string longDir(5000, 'd');
  rw::SetDebugLogDirectory(longDir.c_str());
  ASSERT_TRUE(rw::DebugLogDirectory().has_value());
  EXPECT_EQ(rw::DebugLogDirectory()->size(), 4095u);
  rw::SetDebugLogDirectory(nullptr);
  EXPECT_FALSE(rw::DebugLogDirectory().has_value());
}

}  // namespace
