// One host connected over a byte stream (a TCP connection, or a
// pseudo-terminal the host opens as a serial or USB printer): reads what
// the host sends, answers real-time requests at once, hands print data to
// the printer, and in status push mode sends status packets. The session lives
// on the event loop: only the loop's thread reads, watches or closes the
// descriptor; answers from the print thread go through Send, which queues
// what the host cannot take yet under a lock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "sim/command_framer.h"
#include "sim/context.h"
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
  // Takes ownership of `fd` (made non-blocking here). `ended` runs on the
  // loop's thread once the link is closed.
  StreamSession(Context &ctx, int fd, Config config, std::function<void(StreamSession *)> ended);
  ~StreamSession() override;

  // Starts watching the link; on the loop's thread.
  void Start();
  // Closes the link now (service shutdown, on the loop's thread).
  void Stop() { CloseLink(kStop); }
  void HangUp() override;
  void Reset() override;
  void Answer(const uint8_t *data, size_t n) override { Send(data, n); }

 private:
  enum Request { kHangUp, kReset, kStop };
  void OnReady(uint32_t events);
  void OnReadable();
  void OnBytes(const uint8_t *data, size_t n);
  // What the loop waits for, from what the session wants now.
  void Rewatch();
  // A pause in the data: bytes held for an undecided packet header were
  // print data.
  void OnPause();
  void ReleaseHeld();
  // Checks that wait on the printer rather than on the link: a full print
  // buffer, a silent printer that has not noticed the host leave, pushes.
  void OnTick();
  void Tick(EventLoop::Clock::duration after);
  // Runs `then` at `due` unless the session is gone by then.
  void Later(LoopTimer &timer, EventLoop::Clock::time_point due, void (StreamSession::*then)());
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
  // Writes what is queued, as far as the host takes it; under sendMutex_.
  void WriteQueued();
  void OnWritable();
  void CloseLink(Request how);

  Context &ctx_;
  Config config_;
  std::function<void(StreamSession *)> ended_;

  // The loop's side.
  int fd_;  // -1 once closed; read by Send under sendMutex_
  bool peerClosed_ = false;
  bool reading_ = false, watched_ = false;
  LoopTimer pauseTimer_, tickTimer_;
  EventLoop::Clock::time_point lastBytes_;
  RealtimeScanner scanner_;
  PacketFilter filter_;
  CommandFramer framer_;  // where commands begin in the print data
  bool pushMode_ = false;
  uint16_t handshakeAnswer_ = 0;
  uint64_t nextPushMs_ = 0, lastCounterPushMs_ = 0, seenState_ = 0;
  uint32_t pushedReceived_ = 0, pushedPrinted_ = 0;

  // Any thread's side: what waits for the host to take it.
  std::mutex sendMutex_;
  std::vector<uint8_t> queued_;
  uint64_t stuckSinceMs_ = 0;  // when the host last took nothing
  bool writable_ = false;      // the loop waits for room to write
};

}  // namespace rwsim
