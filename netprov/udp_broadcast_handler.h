// One provisioning port and the thread that receives on it. The owner
// opens the port, sets the receive function and launches the thread; the
// handler's end (Stop or destruction) closes the port and returns only once
// the thread is gone, so no receive function runs after it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>

#include "netprov/provisioning_port.h"

namespace rw {

class VqIOUdpBroadcastHandler {
 public:
  // Called on the receive thread for every datagram, with the sender's
  // address (network byte order) and port; returning false ends the
  // thread.
  using ReceiveFunction = std::function<bool(const uint8_t *data, int size, uint32_t address, uint16_t port)>;

  // Datagrams longer than `bufferSize` arrive cut to it.
  explicit VqIOUdpBroadcastHandler(size_t bufferSize) : bufferSize_(bufferSize) {}
  virtual ~VqIOUdpBroadcastHandler();
  VqIOUdpBroadcastHandler(const VqIOUdpBroadcastHandler &) = delete;
  VqIOUdpBroadcastHandler &operator=(const VqIOUdpBroadcastHandler &) = delete;

  ProvisioningPort &Port() { return port_; }
  // Before Launch.
  void SetReceiveFunction(ReceiveFunction fn) { receive_ = std::move(fn); }
  // Starts the receive thread on the open port; false when the system
  // gives no thread.
  bool Launch();
  // Closes the port and waits for the receive thread; harmless twice.
  void Stop();

 private:
  void Receive();

  ProvisioningPort port_;
  ReceiveFunction receive_;
  size_t bufferSize_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable finished_;
  int launched_ = 0, ended_ = 0;
};

}  // namespace rw
