// What the Windows-side tests know of their printer: the Linux virtual
// printer that run_wine_suite.py started on loopback, described in
// environment variables (Wine hands the Unix environment to Windows
// programs), and its control port, reached over Windows Sockets.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace wintest {

// An environment variable, or "" when it is not set.
inline std::string Env(const char *name) {
  const char *value = std::getenv(name);
  return value ? value : "";
}
inline int EnvPort(const char *name) { return std::atoi(Env(name).c_str()); }

inline std::vector<uint8_t> ReadFileBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One line-command connection to the virtual printer's control port.
class Control {
 public:
  explicit Control(int port) {
    WSADATA data;
    started_ = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<u_short>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    DWORD timeout = 15000;
    ::setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char *>(&timeout), sizeof timeout);
    if (::connect(socket_, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0) {
      ::closesocket(socket_);
      socket_ = INVALID_SOCKET;
    }
  }
  ~Control() {
    if (socket_ != INVALID_SOCKET) ::closesocket(socket_);
    if (started_) ::WSACleanup();
  }
  Control(const Control &) = delete;
  Control &operator=(const Control &) = delete;

  // The answer line to one command ("ok ..."), or "error ...".
  std::string Ask(const std::string &command) {
    if (socket_ == INVALID_SOCKET) return "error no control connection";
    const std::string line = command + "\n";
    if (::send(socket_, line.data(), static_cast<int>(line.size()), 0) < 0) return "error send";
    std::string answer;
    char c;
    while (::recv(socket_, &c, 1, 0) == 1 && c != '\n') answer += c;
    return answer;
  }

  // Asks "status" until the answer holds `text` (the control port can
  // overtake bytes still on their way to the printer).
  bool WaitForStatus(const std::string &text, DWORD ms) {
    const ULONGLONG until = ::GetTickCount64() + ms;
    while (Ask("status").find(text) == std::string::npos) {
      if (::GetTickCount64() >= until) return false;
      ::Sleep(5);
    }
    return true;
  }

 private:
  bool started_ = false;
  SOCKET socket_ = INVALID_SOCKET;
};

}  // namespace wintest
