// What a Windows user sees when a port does not open, and the end of a
// program that leaves a closed-event callback behind.
#include <gtest/gtest.h>
#include <rollwise.h>

#include <string>

#include "wine_support.h"

namespace {

// A loopback port with a socket bound to it that never listens: a
// connection there is refused.
class RefusingPort {
 public:
  RefusingPort() {
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
    socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(socket_, reinterpret_cast<sockaddr *>(&a), sizeof a);
    int len = sizeof a;
    ::getsockname(socket_, reinterpret_cast<sockaddr *>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~RefusingPort() {
    ::closesocket(socket_);
    ::WSACleanup();
  }
  int Port() const { return port_; }

 private:
  SOCKET socket_;
  int port_ = 0;
};

TEST(ErrorReasons, RefusedConnectionGivesTheWindowsSentence) {
  RefusingPort refusing;
  ASSERT_NE(refusing.Port(), 0);
  EXPECT_EQ(JX_Port_OpenTcp(nullptr, "127.0.0.1", refusing.Port(), 3000, ROLLWISE_STATUS_PUSH_OFF), nullptr);
  EXPECT_EQ(rollwise_last_error(), ROLLWISE_E_REFUSED);
  const std::string message = rollwise_last_error_message();
  // FormatMessage's words for WSAECONNREFUSED, then its number.
  EXPECT_NE(message.find("(error 10061)"), std::string::npos) << message;
  EXPECT_NE(message.find("127.0.0.1"), std::string::npos) << message;
}

TEST(ErrorReasons, MissingComPortNamesThePortAndTheWindowsReason) {
  EXPECT_EQ(JX_Port_OpenCom("COM9", 9600, 8, ROLLWISE_PARITY_NONE, ROLLWISE_STOP_BITS_ONE, ROLLWISE_FLOW_NONE,
                            ROLLWISE_STATUS_PUSH_OFF),
            nullptr);
  EXPECT_EQ(rollwise_last_error(), ROLLWISE_E_OPEN_FAILED);
  const std::string message = rollwise_last_error_message();
  EXPECT_NE(message.find("COM9"), std::string::npos) << message;
  EXPECT_NE(message.find("(error 2)"), std::string::npos) << message;  // ERROR_FILE_NOT_FOUND
}

// The program beside this one that opens a TCP port with a closed-event
// callback and ends, with the port closed or left open.
DWORD RunExitProgram(const std::string &how) {
  char self[MAX_PATH];
  const DWORD n = ::GetModuleFileNameA(nullptr, self, sizeof self);
  std::string program(self, n);
  program = program.substr(0, program.find_last_of('\\') + 1) + "closed_callback_exit.exe";
  std::string command = "\"" + program + "\" " + std::to_string(wintest::EnvPort("ROLLWISE_VP_TCP")) + " " + how;
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessA(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return 0xFFFFFFFF;
  DWORD code = 0xFFFFFFFE;
  if (::WaitForSingleObject(pi.hProcess, 30000) == WAIT_OBJECT_0) ::GetExitCodeProcess(pi.hProcess, &code);
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  return code;
}

TEST(ProgramExit, WithAClosedEventCallbackNeverCrashes) {
  for (int run = 0; run < 100; ++run) {
    const char *how = run % 2 ? "leave-open" : "close";
    ASSERT_EQ(RunExitProgram(how), 0u) << "run " << run << " (" << how << ")";
  }
}

}  // namespace
