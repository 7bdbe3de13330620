// Windows Sockets 2 under the socket ports. Every socket object starts
// Windows Sockets for itself and cleans up when it goes, as the system's
// rules ask of each user. The socket is non-blocking and every wait is a
// select() in short slices that a close ends, so closing never depends on
// a blocked call noticing that its socket went away.
#pragma once

#include <winsock2.h>

#include <atomic>
#include <shared_mutex>

#include "port/socket_io.h"

namespace rw {

// One WSAStartup and its WSACleanup.
class WinsockSession {
 public:
  WinsockSession();
  ~WinsockSession();
  WinsockSession(const WinsockSession &) = delete;
  WinsockSession &operator=(const WinsockSession &) = delete;
  // 0 when Windows Sockets started, else its error code.
  int Error() const { return error_; }

 private:
  int error_ = 0;
};

class VqSocketIO_win32 : public virtual VqSocketIO {
 public:
  VqSocketIO_win32() = default;
  ~VqSocketIO_win32() override;

  bool Bind(const char *address, int port) override;
  bool SetReuseAddress(bool on) override;
  bool SetReceiveTimeout(unsigned ms) override;
  bool SetSendTimeout(unsigned ms) override;
  int LocalPort();

 protected:
  enum class Wait { Ready, TimedOut, Woken };
  enum class Direction { kReceive, kSend, kConnect };

  bool CreateSocket(int type);
  void CloseSocket();
  void ReleaseSocket();
  // Ends every wait on the socket at once, without closing it.
  void Wake() { wakes_.fetch_add(1); }
  Wait WaitFor(SOCKET s, Direction direction, unsigned timeoutMs);
  // After a receive that took nothing: 1 to try again, 0 when the time-out
  // passed or the port is closing, -1 when the call failed (the port is
  // then broken).
  int AfterEmptyReceive(SOCKET s, int error, const char *call);
  void EndWorkerBeforeDestruction();

  template <class Fn>
  auto WithSocket(Fn &&fn) {
    std::shared_lock lock(lock_);
    return fn(closing_.load() ? INVALID_SOCKET : socket_);
  }
  unsigned SendTimeout() const { return sendTimeoutMs_.load(); }
  unsigned ReceiveTimeout() const { return recvTimeoutMs_.load(); }
  int RefuseClosed() const;
  bool SetOption(int level, int name, const void *value, int size);

 private:
  WinsockSession session_;
  SOCKET socket_ = INVALID_SOCKET;
  std::atomic<bool> closing_{false};
  std::atomic<unsigned> wakes_{0};
  std::shared_mutex lock_;
  std::atomic<unsigned> sendTimeoutMs_{0}, recvTimeoutMs_{0};
};

// Dotted IPv4 text to a network-order address; false for anything else.
bool ParseIPv4(const char *text, uint32_t *address);

}  // namespace rw
