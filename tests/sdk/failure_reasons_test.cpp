// Why the port and handle functions fail: each family is driven into its
// failures against real listeners, closed loopback ports, pseudo-terminals
// and files, and must leave the right code and a sentence with the details.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "rollwise.h"
#include "tests/support/loopback_socket.h"
#include "tests/support/pty_port.h"
#include "tests/support/reason_cases.h"
#include "tests/support/temp_folder.h"

namespace {

using rwtest::ExpectReasons;

// A loopback TCP listener that never accepts: connections complete in the
// kernel and their bytes pile up unread. With a backlog of 0 a second
// connection finds the queue full and is never answered.
class SilentListener {
 public:
  // The constructor leaves port_ at 0 unless both the loopback bind and a listen with backlog 0
  // succeed, so Port() of 0 means the listener is unusable.
  SilentListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int port = rwtest::BindLoopback(fd_);
    if (port != 0 && ::listen(fd_, 0) == 0) port_ = port;
  }
  ~SilentListener() { Stop(); }
  int Port() const { return port_; }
  // Resets the connections waiting in the queue.
  void Stop() {
    if (fd_ >= 0) ::close(fd_);
    // Resetting to -1 makes the destructor's Stop a no-op after an explicit Stop, so the
    // descriptor is never closed twice.
    fd_ = -1;
  }

 private:
  // A value of -1 means no socket is held.
  int fd_ = -1;
  // This is the bound loopback port, or 0 when setup failed.
  int port_ = 0;
};

// Joins name onto the per-process temp folder and returns the result as a string.
std::string TempPath(const char *name) { return rwtest::ProcessTempFolder() / name; }

// Collects log messages from the library's log handler, which may run on another thread; the mutex
// guards all.
struct Lines {
  std::mutex mutex;
  std::vector<std::string> all;
};

// Matches the log handler signature and ignores the integer argument; user is the Lines pointer
// passed at registration.
void KeepLine(int, const char *message, void *user) {
  auto *lines = static_cast<Lines *>(user);
  std::lock_guard lock(lines->mutex);
  lines->all.emplace_back(message);
}

TEST(FailureReasons, OpensSayWhyTheyFailed) {
  // A loopback port with no listener, so a TCP connect to it is refused.
  const int closedPort = rwtest::UnusedLoopbackPort(SOCK_STREAM);
  SilentListener full;
  // Fill the listener's queue so that the next connection goes unanswered.
  int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The filler connection takes the listener's single queue place, so the open in the "never
  // answered" case gets no reply and hits its connect time-out.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(full.Port()));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The connect completes in the kernel even though the listener never accepts.
  ASSERT_EQ(::connect(filler, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);

  // A bound UDP socket keeps this port busy for the "local port taken" case.
  const int udpBusy = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  const int busyUdpPort = rwtest::BindLoopback(udpBusy);
  ASSERT_NE(busyUdpPort, 0);

  // A regular file gives a path that exists but is not a terminal.
  const std::string regular = TempPath("not-a-tty");
  std::ofstream(regular) << "x";
  rwtest::PtyDevice pty;
  ASSERT_FALSE(pty.slavePath.empty());
  // Holding the pseudo-terminal open makes the later open of the same device fail with "is in
  // use".
  JX_HANDLE held = JX_Port_OpenCom(pty.slavePath.c_str(), 9600, 8, 0, 0, 0, 0);
  ASSERT_NE(held, nullptr) << rollwise_last_error_message();

  const std::string port = std::to_string(closedPort);
  // Each entry gives a case name, a lambda that is true when the call failed as intended, the
  // expected error code, and a text expected in the error message.
  ExpectReasons({
      {"TCP, nobody listens", [&] { return !JX_Port_OpenTcp(nullptr, "127.0.0.1", closedPort, 1000, 0); },
       ROLLWISE_E_REFUSED, "127.0.0.1:" + port + " refused the connection"},
      {"TCP, never answered", [&] { return !JX_Port_OpenTcp(nullptr, "127.0.0.1", full.Port(), 300, 0); },
       ROLLWISE_E_UNREACHABLE, "connect time-out of 300 ms"},
      {"TCP, no address", [] { return !JX_Port_OpenTcp(nullptr, "", 9100, 300, 0); }, ROLLWISE_E_INVALID_ARGUMENT,
       "printer address is empty"},
      {"TCP, bad local address", [] { return !JX_Port_OpenTcp("local", "127.0.0.1", 9100, 300, 0); },
       ROLLWISE_E_INVALID_ARGUMENT, "\"local\" is not a dotted IPv4 address"},
      {"UDP, host name", [] { return !JX_Proto_OpenUdp(nullptr, 0, "printer.local", 5100); },
       ROLLWISE_E_INVALID_ARGUMENT, "UDP takes no host names"},
      {"UDP, local port taken",
       [&] { return !JX_Proto_OpenUdp("127.0.0.1", busyUdpPort, "127.0.0.1", 5100); }, ROLLWISE_E_OPEN_FAILED,
       "Address already in use"},
      {"UDP, no address", [] { return !JX_Proto_OpenUdp(nullptr, 0, nullptr, 5100); }, ROLLWISE_E_INVALID_ARGUMENT,
       "remote address is null"},
      {"serial, no name", [] { return !JX_Proto_OpenCom(nullptr, 9600, 8, 0, 0); }, ROLLWISE_E_INVALID_ARGUMENT,
       "serial device name is null"},
      {"serial, not a terminal", [&] { return !JX_Port_OpenCom(regular.c_str(), 9600, 8, 0, 0, 0, 0); },
       ROLLWISE_E_OPEN_FAILED, "is not a serial device"},
      {"serial, held by another handle", [&] { return !JX_Port_OpenCom(pty.slavePath.c_str(), 9600, 8, 0, 0, 0, 0); },
       ROLLWISE_E_OPEN_FAILED, "is in use"},
      {"file, no path", [] { return !JX_Port_OpenFile(nullptr); }, ROLLWISE_E_INVALID_ARGUMENT, "file path is null"},
      {"file, missing folder", [] { return !JX_Port_OpenFile("/nonexistent-folder/out.bin"); },
       ROLLWISE_E_OPEN_FAILED, "No such file or directory"},
      {"memory, no room", [] { return !JX_Port_OpenMemoryBuffer(0); }, ROLLWISE_E_INVALID_ARGUMENT,
       "capacity of 0 bytes"},
      {"hex, no room", [] { return !JX_Port_OpenHexCmdGenerator(-5); }, ROLLWISE_E_INVALID_ARGUMENT,
       "capacity of -5 bytes"},
  });
  // The held serial handle is released only after every case has run, because the "held by another
  // handle" case depends on it.
  JX_Port_Close(held);
  ::close(filler);
  ::close(udpBusy);
  std::remove(regular.c_str());
}

TEST(FailureReasons, ARefusedConnectionIsLoggedOnce) {
  Lines lines;
  // The handler is installed for this one open and removed right after, so lines from other calls
  // are not collected.
  rollwise_set_log_handler(&KeepLine, &lines);
  EXPECT_EQ(JX_Port_OpenTcp(nullptr, "127.0.0.1", rwtest::UnusedLoopbackPort(SOCK_STREAM), 1000, 0), nullptr);
  rollwise_set_log_handler(nullptr, nullptr);
  // The lock is still taken because the handler may have run on another thread.
  std::lock_guard lock(lines.mutex);
  // Exactly one line must arrive: the refusal is logged once.
  ASSERT_EQ(lines.all.size(), 1u);
  EXPECT_NE(lines.all[0].find("connection refused: the printer at 127.0.0.1:"), std::string::npos) << lines.all[0];
}

TEST(FailureReasons, TheRegistryFullIsSaid) {
  std::vector<JX_HANDLE> handles;
  // Opens continue until the registry refuses one; the size guard ends the loop if more than 100
  // ever succeed. With a limit of 100, opens 1 to 100 succeed and the 101st returns null.
  for (JX_HANDLE h; (h = JX_Port_OpenMemoryBuffer(16)) != nullptr && handles.size() <= 100;) handles.push_back(h);
  // The last error still describes the refused open, because nothing else has run since.
  EXPECT_EQ(rollwise_last_error(), ROLLWISE_E_REGISTRY_FULL);
  EXPECT_NE(std::string(rollwise_last_error_message()).find("all 100 handles are in use"), std::string::npos);
  for (JX_HANDLE h : handles) JX_Port_Close(h);
}

TEST(FailureReasons, WritesAndReadsSayWhyTheyFellShort) {
  SilentListener listener;
  // The connect completes in the kernel although the listener never accepts, so the handle opens
  // and its writes pile up unread.
  JX_HANDLE tcp = JX_Port_OpenTcp(nullptr, "127.0.0.1", listener.Port(), 1000, 0);
  ASSERT_NE(tcp, nullptr) << rollwise_last_error_message();
  rwtest::PtyDevice pty;
  JX_HANDLE serial = JX_Port_OpenCom(pty.slavePath.c_str(), 9600, 8, 0, 0, 0, 0);
  ASSERT_NE(serial, nullptr) << rollwise_last_error_message();
  JX_HANDLE memory = JX_Port_OpenMemoryBuffer(4);
  JX_HANDLE hex = JX_Port_OpenHexCmdGenerator(8);
  // The small capacities make overflow easy: 5 bytes into the 4-byte buffer, and a nine-character
  // string into the 8-byte hex text.
  ASSERT_TRUE(memory && hex);

  // Far more than the loopback buffers hold while nobody reads.
  std::vector<char> lots(64 << 20, 'x');
  // 64 << 20 is 67108864 bytes, which fits in an int.
  const int asked = static_cast<int>(lots.size());
  char byte = 0;
  // The serial case writes 1 << 20 = 1048576 bytes, the number its message must name; the last
  // case expects success, with code OK and an empty expected text.
  ExpectReasons({
      {"negative count", [&] { return JX_Port_Write(memory, "ab", -1, 100) == -1; }, ROLLWISE_E_INVALID_ARGUMENT,
       "count -1 is negative"},
      {"bytes from nowhere", [&] { return JX_Port_Write(memory, nullptr, 2, 100) == -1; },
       ROLLWISE_E_INVALID_ARGUMENT, "buffer is null"},
      {"memory buffer full", [&] { return JX_Port_Write(memory, "12345", 5, 100) < 5; }, ROLLWISE_E_IO,
       "5 bytes do not fit"},
      {"hex text full", [&] { return JX_Port_WriteHexCmdGeneratorString(hex, "123456789") == -1; },
       ROLLWISE_E_IO, "do not fit"},
      {"hex text null", [&] { return JX_Port_WriteHexCmdGeneratorString(hex, nullptr) == -1; },
       ROLLWISE_E_INVALID_ARGUMENT, "text is null"},
      {"TCP printer not reading", [&] { return JX_Port_Write(tcp, lots.data(), asked, 300) < asked; },
       ROLLWISE_E_TIMEOUT, "before the write time-out of 300 ms ran out"},
      {"serial line not read", [&] { return JX_Port_Write(serial, lots.data(), 1 << 20, 200) < (1 << 20); },
       ROLLWISE_E_TIMEOUT, "of 1048576 bytes"},
      {"TCP, nothing arrives", [&] { return JX_Port_Read(tcp, &byte, 1, 50) == 0; }, ROLLWISE_E_TIMEOUT,
       "within the read time-out of 50 ms"},
      {"memory handles receive nothing", [&] { return JX_Port_Read(memory, &byte, 1, 10) == 0; },
       ROLLWISE_E_NOT_SUPPORTED, "memory buffer handle receives nothing"},
      {"read into nowhere", [&] { return JX_Port_ReadUntilByte(tcp, nullptr, 4, 10, '\n') == -1; },
       ROLLWISE_E_INVALID_ARGUMENT, "buffer is null"},
      {"rate of 0", [&] { return JX_Port_SetComBaudrate(serial, 0) == 0; }, ROLLWISE_E_INVALID_ARGUMENT,
       "baud rate of 0"},
      {"CTS line", [&] { return JX_Port_GetComFlowControlCTSSignal(serial) == -1; }, ROLLWISE_E_NOT_SUPPORTED,
       "clear-to-send"},
      {"no status push, link alive", [&] { return JX_Port_IsConnectionValid(tcp) == 1; }, ROLLWISE_E_OK, ""},
  });

  // The printer goes away: the serial port breaks, and the automatic close
  // ends its handle (on a thread of its own, a little later).
  pty.Hangup();
  // Available is polled every 10 ms, up to 1000 times (about ten seconds), until it returns -1,
  // which happens only once the automatic close has dropped the handle.
  for (int i = 0; i < 1000 && JX_Port_Available(serial) != -1; ++i) usleep(10000);
  // After the automatic close the serial handle counts as invalid, so a write reports an invalid
  // handle instead of an I/O error.
  ExpectReasons({{"serial device gone", [&] { return JX_Port_Write(serial, "x", 1, 100) == -1; },
                  ROLLWISE_E_INVALID_HANDLE, "not open"}});

  // Stopping the listener first resets the TCP handle's queued connection before that handle
  // closes.
  listener.Stop();
  // The serial handle has already been ended by the automatic close, so its Close just returns 0.
  for (JX_HANDLE h : {tcp, serial, memory, hex}) JX_Port_Close(h);
}

// Matches the opened and open-failed callback signature and does nothing.
void Noop(JX_HANDLE, const char *, void *) {}

TEST(FailureReasons, EventsAndLoggerSayWhatIsWrong) {
  // One real subscription, so the "twice" case below has something to collide with.
  ASSERT_EQ(JX_Port_AddOnPortOpenedEvent(&Noop, nullptr), 1);
  // A regular file, so a log folder beneath it cannot be created.
  const std::string file = TempPath("file-as-folder");
  std::ofstream(file) << "x";
  ExpectReasons({
      {"null callback", [] { return JX_Port_AddOnPortOpenFailedEvent(nullptr, nullptr) == 0; },
       ROLLWISE_E_INVALID_ARGUMENT, "port open failed callback is null"},
      {"twice", [] { return JX_Port_AddOnPortOpenedEvent(&Noop, nullptr) == 0; }, ROLLWISE_E_INVALID_ARGUMENT,
       "already subscribed to the port opened event"},
      {"never added", [] { return JX_Port_RemoveOnPortOpenFailedEvent(&Noop) == 0; }, ROLLWISE_E_INVALID_ARGUMENT,
       "not subscribed to the port open failed event"},
      {"empty log folder", [] { return JX_Logger_SetDebugLogToDir(""), true; }, ROLLWISE_E_INVALID_ARGUMENT,
       "log directory is empty"},
      {"log folder under a file", [&] { return JX_Logger_SetDebugLogToDir((file + "/logs").c_str()), true; },
       ROLLWISE_E_IO, "is not a folder"},
  });
  // A null directory turns debug logging off and must leave the error code at OK.
  JX_Logger_SetDebugLogToDir(nullptr);
  EXPECT_EQ(rollwise_last_error(), ROLLWISE_E_OK);
  // The failed duplicate add left the original subscription in place, so removal returns 1.
  EXPECT_EQ(JX_Port_RemoveOnPortOpenedEvent(&Noop), 1);
  std::remove(file.c_str());
}

// The README's example, run as written against a port nobody listens on.
TEST(FailureReasons, TheReadmeExampleTellsARefusedConnection) {
  const std::string port = std::to_string(rwtest::UnusedLoopbackPort(SOCK_STREAM));
  // WHY_FAILED names the example's executable; 2>&1 merges its error output into what popen reads.
  const std::string command = std::string(WHY_FAILED) + " 127.0.0.1 " + port + " 2>&1";
  FILE *out = ::popen(command.c_str(), "r");
  ASSERT_NE(out, nullptr);
  std::string text;
  char chunk[256];
  while (size_t n = std::fread(chunk, 1, sizeof chunk, out)) text.append(chunk, n);
  // pclose returns a wait status, decoded with WIFEXITED and WEXITSTATUS; the example must exit
  // normally with code 1.
  const int status = ::pclose(out);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << text;
  EXPECT_NE(text.find("[rollwise 2] rollwise: connection refused: the printer at 127.0.0.1:" + port), std::string::npos)
      << text;
  EXPECT_NE(text.find("open failed: connection refused (5): the printer at 127.0.0.1:" + port +
                      " refused the connection"),
            std::string::npos)
      << text;
}

// A written callback's own failing calls stay its own: the caller of the
// write that fired it keeps its result's reason.
void FailInside(JX_HANDLE, const unsigned char *, int, void *) { JX_Port_IsOpened(nullptr); }

TEST(FailureReasons, CallbacksLeaveTheCallersReasonAlone) {
  JX_HANDLE memory = JX_Port_OpenMemoryBuffer(64);
  ASSERT_NE(memory, nullptr) << rollwise_last_error_message();
  // FailInside passes a null handle inside the written callback, which is a failing call.
  ASSERT_EQ(JX_Port_AddOnPortWrittenEvent(&FailInside, nullptr), 1);
  EXPECT_EQ(JX_Port_Write(memory, "abc", 3, 100), 3);
  // The write's own success must still be what rollwise_last_error reports after the callback's
  // failure.
  EXPECT_EQ(rollwise_last_error(), ROLLWISE_E_OK) << rollwise_last_error_message();
  JX_Port_RemoveOnPortWrittenEvent(&FailInside);
  JX_Port_Close(memory);
}

}  // namespace
