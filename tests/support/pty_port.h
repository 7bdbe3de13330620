// A real threaded port on a pseudo-terminal: the test holds the master side
// and plays the device; the port opens the slave like a serial device.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "port/posix/async_file_io_posix.h"

namespace rwtest {

class PtyPort : public rw::AsyncFileIOBase_posix {
 public:
  bool Open(const char *name) {
    ClearFlags();
    int fd = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    termios tio{};
    tcgetattr(fd, &tio);
    cfmakeraw(&tio);
    tcsetattr(fd, TCSANOW, &tio);
    return AdoptDescriptor(fd);
  }
};

// The device end of a pseudo-terminal pair.
struct PtyDevice {
  int master = -1;
  std::string slavePath;
  PtyDevice() {
    int slave = -1;
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) == 0) {
      termios tio{};
      tcgetattr(master, &tio);
      cfmakeraw(&tio);
      tcsetattr(master, TCSANOW, &tio);
      slavePath = name;
      ::close(slave);
    }
  }
  ~PtyDevice() { Hangup(); }
  void Send(const void *data, size_t n) const { (void)!::write(master, data, n); }
  // Reads what the port sent, waiting up to timeoutMs for the first byte.
  std::string Receive(size_t want, int timeoutMs = 2000) const {
    std::string out;
    while (out.size() < want) {
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, timeoutMs) <= 0) break;
      char buf[4096];
      ssize_t n = ::read(master, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<size_t>(n));
    }
    return out;
  }
  void Hangup() {
    if (master >= 0) ::close(master);
    master = -1;
  }
};

}  // namespace rwtest
