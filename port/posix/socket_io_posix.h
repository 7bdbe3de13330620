// BSD sockets under the socket ports. The socket is non-blocking and every
// wait is a poll() that a wake-up descriptor can end, so closing never
// depends on a blocked system call noticing a closed descriptor (Linux
// does not end a recv() when another thread closes its socket).
#pragma once

#include <atomic>

#include "port/posix/wakeable_descriptor.h"
#include "port/socket_io.h"

namespace rw {

class VqSocketIO_posix : public virtual VqSocketIO {
 public:
  VqSocketIO_posix() = default;
  ~VqSocketIO_posix() override;

  bool Bind(const char *address, int port) override;
  bool SetReuseAddress(bool on) override;
  bool SetReceiveTimeout(unsigned ms) override;
  bool SetSendTimeout(unsigned ms) override;

  // The port the socket is bound to (0 while it is not): how a caller that
  // bound port 0 learns which one it got (the tests' loopback peers do).
  int LocalPort();

 protected:
  using Wait = WakeableDescriptor::Wait;

  // A fresh non-blocking socket of `type`; false when the system refuses.
  bool CreateSocket(int type);
  // The close both transports end with: cancel reads, wait for the worker,
  // release the socket.
  void CloseSocket();
  // Releases the socket now, ending any wait on it (the worker's receive).
  void ReleaseSocket();
  // Waits for `events` up to `timeoutMs` (0: no limit); Woken by a close.
  Wait WaitFor(int fd, short events, unsigned timeoutMs);
  // After a receive on `fd` that took nothing and set errno: 1 when data
  // may now be waiting (try again), 0 when the receive time-out passed or
  // the port is closing, -1 when the call failed (`call` names it in the
  // diagnostic, and the port is broken).
  int AfterEmptyReceive(int fd, const char *call);
  // For the destructors of the transports: the worker calls their virtual
  // reads, so it must be gone before their part of the object is.
  void EndWorkerBeforeDestruction();

  // Runs fn(fd) while the socket cannot be released underneath; fd is -1
  // once it is (or while it is closing).
  template <class Fn>
  auto WithSocket(Fn &&fn) {
    return socket_.With(std::forward<Fn>(fn));
  }
  unsigned SendTimeout() const { return sendTimeoutMs_.load(); }
  // A write on a socket that is already released: its reason, and -1.
  int RefuseClosed() const;
  unsigned ReceiveTimeout() const { return recvTimeoutMs_.load(); }
  bool SetOption(int level, int name, const void *value, unsigned size);

 private:
  WakeableDescriptor socket_;
  std::atomic<unsigned> sendTimeoutMs_{0}, recvTimeoutMs_{0};
};

// Dotted IPv4 text to a network-order address; false for anything else.
bool ParseIPv4(const char *text, uint32_t *address);

}  // namespace rw
