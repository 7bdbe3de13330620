// One host connected over a byte stream (a TCP connection; later a pseudo-
// terminal): reads what the host sends, answers real-time requests at once,
// hands print data to the printer, and in status push mode sends status
// packets. Only the session's own thread reads or closes the descriptor;
// answers from other threads go through Send under a lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "sim/context.h"
#include "sim/command_framer.h"
#include "sim/packet_filter.h"
#include "sim/realtime_scanner.h"

namespace rwsim {

class StreamSession : public PrintSource, public Link, public std::enable_shared_from_this<StreamSession> {
 public:
  struct Config {
    std::string tag;                 // names the link in the verbose log
    bool socket = true;              // a socket can be reset and half-closed
    bool answerMaintenance = false;  // hand maintenance packets to the core's handler
  };
  // Takes ownership of `fd` (made non-blocking here).
  StreamSession(Context &ctx, int fd, Config config);
  ~StreamSession() override;

  // Serves the link until it ends; call on the session's own thread.
  void Run();
  // Ends Run soon, closing the link (service shutdown).
  void Stop();
  void HangUp() override;
  void Reset() override;
  void Answer(const uint8_t *data, size_t n) override { Send(data, n); }
  bool Finished() const { return finished_.load(); }

 private:
  enum Request { kNone, kHangUp, kReset, kStop };
  void Ask(Request r);
  void OnBytes(const uint8_t *data, size_t n);
  // The framer takes print[from..]; a pause also ends an undecided packet
  // header. A buffer clear empties `print`.
  void Follow(std::vector<uint8_t> &print, size_t from, bool paused);
  // True when the event cleared the buffer.
  bool OnRealtime(const RealtimeScanner::Event &ev);
  void PushPacket(uint8_t type, uint8_t p1, uint8_t p2, uint8_t p3, uint8_t p4, uint8_t p5);
  void PushStatus();
  void PushCounters();
  void PushAdjustment();
  void PushAll();
  void Send(const uint8_t *data, size_t n);
  void CloseLink(Request how);

  Context &ctx_;
  Config config_;
  int fd_;
  int wake_;
  std::mutex wakeMutex_;  // guards the closing of wake_ against Ask
  std::mutex sendMutex_;  // guards writes to fd_ and its closing
  std::atomic<int> request_{kNone};
  std::atomic<bool> finished_{false};

  RealtimeScanner scanner_;
  PacketFilter filter_;
  CommandFramer framer_;  // where commands begin in the print data
  bool pushMode_ = false;
  uint16_t handshakeAnswer_ = 0;
  uint64_t nextPushMs_ = 0, lastCounterPushMs_ = 0, seenState_ = 0;
  uint32_t pushedReceived_ = 0, pushedPrinted_ = 0;
};

}  // namespace rwsim
