// The printer behind every service: its fault switches and status, its
// counters, and the print mechanism that consumes buffered print data at
// its own pace. Services feed it bytes and relay its answers.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "codec/packet_codec.h"
#include "rollwise.h"
#include "sim/print_interpreter.h"
#include "sim/printer_status.h"

namespace rwsim {

// Where print data came from; takes the answers that only come once the
// data before them has been printed (the process-ID answer).
class PrintSource {
 public:
  virtual ~PrintSource() = default;
  virtual void Answer(const uint8_t *data, size_t n) = 0;
  // Command recognition of the print mechanism; only the print thread
  // touches it.
  PrintInterpreter interpreter;
};

// An open connection to a host that the control commands can cut.
class Link {
 public:
  virtual ~Link() = default;
  virtual void HangUp() = 0;  // orderly close: the host reads end of stream
  virtual void Reset() = 0;   // abortive close: the host's next read fails
};

// Answers one maintenance packet; `reply` sends bytes back on the link the
// packet came from (it drops them while the printer is silent).
using MaintenanceReply = std::function<void(const uint8_t *data, size_t n)>;
using MaintenanceHandler =
    std::function<void(const rw::PacketHeader &header, const std::vector<uint8_t> &data, const MaintenanceReply &reply)>;

class PrinterCore {
 public:
  struct Config {
    unsigned printBytesPerSecond = 0;  // 0 prints as fast as data comes
    size_t bufferLimit = 4u << 20;     // links stop reading while this much waits
    std::array<uint8_t, 3> resolution = {203, 72, 8};  // dpi, print width mm, dots per mm
  };

  PrinterCore() = default;
  ~PrinterCore();
  PrinterCore(const PrinterCore &) = delete;
  PrinterCore &operator=(const PrinterCore &) = delete;

  // Configuration and hooks are set before Start.
  void Configure(const Config &config) { config_ = config; }
  const Config &GetConfig() const { return config_; }
  void SetPrintSink(std::function<void(const uint8_t *, size_t)> sink) { sink_ = std::move(sink); }
  void SetMaintenanceHandler(MaintenanceHandler handler) { maintenance_ = std::move(handler); }
  const MaintenanceHandler &Maintenance() const { return maintenance_; }
  void Start();
  void Stop();

  // Fault switches. Off-line or an error stops printing; a silent printer
  // reads everything and answers nothing. The named states (see
  // printer_status.h) are bits of the error status or switched information
  // bits; SetError replaces the whole error status, named bits included.
  void SetState(const NamedState &state, bool on);
  void SetOffline(bool on);
  void SetError(uint32_t bits);
  // The clear-error request: ends the recoverable errors only.
  void ClearRecoverableErrors();
  void SetSilent(bool on);
  bool Offline() const { return (conditions_.load() & ROLLWISE_INFO_OFFLINE) != 0; }
  uint32_t Error() const { return error_.load(); }
  // The information bits switched on by hand (see InformationStatus).
  uint8_t Conditions() const { return conditions_.load(); }
  bool Silent() const { return silent_.load(); }
  bool Stalled() const { return Offline() || Error() != 0; }
  // Changes whenever the status a host sees changes, so links push at once.
  uint64_t StateVersion() const { return stateVersion_.load(); }

  // The information status byte of the pushed packets.
  uint8_t InfoStatus() const;
  // The answer byte to DLE EOT n (1..4).
  uint8_t RealtimeStatus(int n) const;

  uint32_t ReceivedCount() const { return received_.load(); }
  uint32_t PrintedCount() const { return printed_.load(); }
  void CountReceived(size_t n) { received_.fetch_add(static_cast<uint32_t>(n)); }

  void SetLabelAdjustment(int8_t a, int8_t b);
  std::array<int8_t, 2> LabelAdjustment() const;

  // Print buffer.
  bool BufferFull() const { return buffered_.load() >= config_.bufferLimit; }
  size_t Buffered() const { return buffered_.load(); }
  void Enqueue(const std::shared_ptr<PrintSource> &from, const uint8_t *data, size_t n);
  void Enqueue(const std::shared_ptr<PrintSource> &from, std::vector<uint8_t> &&bytes);
  // Drops what was received but not printed yet.
  void ClearBuffer();
  // Waits until everything buffered so far was printed (or `ms` passed).
  bool WaitPrinted(unsigned ms);

  // Links the control commands reach.
  void AddLink(const std::weak_ptr<Link> &link);
  void HangUpAll();
  void ResetAll();

 private:
  struct Chunk {
    std::shared_ptr<PrintSource> from;
    std::vector<uint8_t> bytes;
    size_t done = 0;
  };
  void PrintLoop();
  void Bump() { stateVersion_.fetch_add(1); }
  std::vector<std::shared_ptr<Link>> LiveLinks();

  Config config_;
  std::function<void(const uint8_t *, size_t)> sink_;
  MaintenanceHandler maintenance_;

  std::atomic<bool> silent_{false};
  std::atomic<uint32_t> error_{0};
  std::atomic<uint8_t> conditions_{0};
  std::atomic<uint64_t> stateVersion_{0};
  std::atomic<uint32_t> received_{0}, printed_{0};
  std::atomic<uint16_t> labelAdjustment_{0};

  std::mutex queueMutex_;
  std::condition_variable queueChanged_;
  std::deque<Chunk> queue_;
  bool printing_ = false;  // a slice is out of the queue, not yet counted
  std::atomic<size_t> buffered_{0};
  bool stop_ = false;
  std::thread printer_;

  std::mutex linksMutex_;
  std::vector<std::weak_ptr<Link>> links_;
};

}  // namespace rwsim
