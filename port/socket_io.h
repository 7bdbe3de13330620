// Socket ports: the operations every socket offers (options, binding) and
// the TCP client and UDP ports built on them. These classes define the
// operations and fail every one; port/posix/ implements them.
#pragma once

#include <cstdint>

#include "port/thread_io.h"

namespace rw {

class VqSocketIO : public virtual VqThreadIO {
 public:
  // Binds to a dotted IPv4 address (null or empty: any) and port.
  virtual bool Bind(const char *address, int port) { return false; }
  virtual bool SetReuseAddress(bool on) { return false; }
  // 0 waits without limit, as the socket options do.
  virtual bool SetReceiveTimeout(unsigned ms) { return false; }
  virtual bool SetSendTimeout(unsigned ms) { return false; }
};

class VqTcpClientIO : public virtual VqSocketIO {
 public:
  // Connects from `local` (null or empty: any) to `remote` (dotted IPv4 or
  // a host name) and starts the worker. A timeout above 0 bounds the
  // connect; 0 leaves it to the system.
  virtual bool Connect(const char *local, const char *remote, int port, unsigned timeoutMs) { return false; }
  virtual int Send(const uint8_t *buffer, int count) { return -1; }
  virtual int Recv(uint8_t *buffer, int size) { return -1; }
  virtual bool SetKeepAlive(bool on) { return false; }
  // Idle time and interval in ms; the probe count is left to the system.
  virtual bool SetKeepAliveValues(bool on, unsigned idleMs, unsigned intervalMs, unsigned probes) { return false; }
};

class VqUdpClientIO : public virtual VqSocketIO {
 public:
  // Binds to (local, localPort) when either is given, aims at the dotted
  // remote address and port, and starts the worker.
  virtual bool Open(const char *local, int localPort, const char *remote, int remotePort) { return false; }
  // As Open without the worker: the caller reads with RecvFrom itself, as
  // network discovery does, listening on several ports at once. A shared
  // address lets other sockets that allow it bind the same port; the
  // option is set before the bind, where the system looks at it.
  virtual bool OpenNoWorker(const char *local, int localPort, const char *remote, int remotePort,
                            bool shareAddress = false) {
    return false;
  }
  // Address in network byte order, port in host order.
  virtual int SendTo(const uint8_t *buffer, int count, uint32_t address, uint16_t port) { return -1; }
  virtual int RecvFrom(uint8_t *buffer, int size, uint32_t *address, uint16_t *port) { return -1; }
  virtual bool SetBroadcast(bool on) { return false; }
};

}  // namespace rw
