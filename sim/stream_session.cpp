#include "sim/stream_session.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <utility>
#include <vector>

namespace rwsim {
namespace {

uint64_t NowMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

using std::chrono::milliseconds;
constexpr milliseconds kPause(50);      // quiet that ends an undecided packet header
constexpr milliseconds kIdleSlice(50);  // how soon a full buffer or a push is noticed
constexpr unsigned kCounterPushGapMs = 100;
constexpr uint64_t kSendPatienceMs = 2000;  // a host that reads nothing loses answers
constexpr size_t kReadChunk = 64 * 1024;
constexpr uint16_t kProtocolVersion = 2;

}  // namespace

StreamSession::StreamSession(Context &ctx, int fd, Config config, std::function<void(StreamSession *)> ended)
    : ctx_(ctx), config_(std::move(config)), ended_(std::move(ended)), fd_(fd), pauseTimer_(ctx.loop),
      tickTimer_(ctx.loop) {
  int flags = fcntl(fd_, F_GETFL);
  if (flags >= 0) fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
}

StreamSession::~StreamSession() {
  if (fd_ >= 0) ::close(fd_);
}

void StreamSession::Start() {
  reading_ = true;
  Rewatch();
}

void StreamSession::HangUp() {
  ctx_.loop.Dispatch([self = shared_from_this()] { self->CloseLink(kHangUp); });
}

void StreamSession::Reset() {
  ctx_.loop.Dispatch([self = shared_from_this()] { self->CloseLink(kReset); });
}

void StreamSession::Rewatch() {
  if (fd_ < 0) return;
  bool writable;
  {
    std::lock_guard lock(sendMutex_);
    writable = writable_;
  }
  // A descriptor that waits for nothing is not watched at all: a closed
  // peer would otherwise report itself over and over.
  const uint32_t events = (reading_ ? uint32_t{EPOLLIN} : 0u) | (writable ? uint32_t{EPOLLOUT} : 0u);
  if (events == 0) {
    if (watched_) ctx_.loop.Forget(fd_);
    watched_ = false;
    return;
  }
  std::weak_ptr<StreamSession> weak = weak_from_this();
  ctx_.loop.Watch(fd_, events, [weak](uint32_t ready) {
    if (auto self = weak.lock()) self->OnReady(ready);
  });
  watched_ = true;
}

void StreamSession::OnReady(uint32_t events) {
  if (events & (EPOLLOUT | EPOLLERR | EPOLLHUP)) OnWritable();
  if (fd_ >= 0 && reading_ && (events & (EPOLLIN | EPOLLERR | EPOLLHUP))) OnReadable();
}

void StreamSession::OnReadable() {
  if (ctx_.core.BufferFull()) {
    // The printer takes no more for now; the tick looks again.
    reading_ = false;
    Rewatch();
    Tick(kIdleSlice);
    return;
  }
  std::vector<uint8_t> buffer(kReadChunk);
  const ssize_t k = ::read(fd_, buffer.data(), buffer.size());
  if (k > 0) {
    OnBytes(buffer.data(), static_cast<size_t>(k));
    lastBytes_ = EventLoop::Clock::now();
    if (!pauseTimer_.Pending()) Later(pauseTimer_, lastBytes_ + kPause, &StreamSession::OnPause);
  } else if (k == 0) {
    // A silent printer is as good as dead: it does not even notice the host
    // closing, so the host's graceful close has to give up on it.
    peerClosed_ = true;
    reading_ = false;
    ReleaseHeld();
    if (!ctx_.core.Silent()) return CloseLink(kHangUp);
    Rewatch();
    Tick(kIdleSlice);
  } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
    CloseLink(kStop);  // reset by the host
  }
}

void StreamSession::OnPause() {
  if (fd_ < 0) return;
  // Bytes came since the timer was set: the quiet starts at the last.
  const auto quietUntil = lastBytes_ + kPause;
  if (EventLoop::Clock::now() < quietUntil) return Later(pauseTimer_, quietUntil, &StreamSession::OnPause);
  ReleaseHeld();
}

void StreamSession::Later(LoopTimer &timer, EventLoop::Clock::time_point due, void (StreamSession::*then)()) {
  std::weak_ptr<StreamSession> weak = weak_from_this();
  timer.At(due, [weak, then] {
    if (auto self = weak.lock()) ((*self).*then)();
  });
}

void StreamSession::ReleaseHeld() {
  std::vector<uint8_t> print;
  filter_.Release(print);
  Follow(print, 0, true);
  ctx_.core.Enqueue(shared_from_this(), std::move(print));
}

void StreamSession::Tick(EventLoop::Clock::duration after) {
  if (tickTimer_.Pending() || fd_ < 0) return;
  Later(tickTimer_, EventLoop::Clock::now() + after, &StreamSession::OnTick);
}

void StreamSession::OnTick() {
  if (fd_ < 0) return;
  if (peerClosed_ && !ctx_.core.Silent()) return CloseLink(kHangUp);
  if (!peerClosed_ && !reading_ && !ctx_.core.BufferFull()) {
    reading_ = true;
    Rewatch();
  }
  uint64_t now = NowMs();
  if (pushMode_ && !ctx_.core.Silent()) {
    if (now >= nextPushMs_) {
      PushAll();
    } else {
      if (ctx_.core.StateVersion() != seenState_) {
        seenState_ = ctx_.core.StateVersion();
        PushStatus();
        PushAdjustment();
      }
      if ((ctx_.core.ReceivedCount() != pushedReceived_ || ctx_.core.PrintedCount() != pushedPrinted_) &&
          now - lastCounterPushMs_ >= kCounterPushGapMs)
        PushCounters();
    }
  }
  if (pushMode_ || peerClosed_ || !reading_) {
    now = NowMs();
    auto next = milliseconds(kIdleSlice);
    if (pushMode_ && nextPushMs_ > now) next = std::min(next, milliseconds(nextPushMs_ - now));
    Tick(next);
  }
}

void StreamSession::CloseLink(Request how) {
  if (fd_ < 0) return;
  if (watched_) ctx_.loop.Forget(fd_);
  watched_ = false;
  pauseTimer_.Cancel();
  tickTimer_.Cancel();
  {
    std::lock_guard lock(sendMutex_);
    if (how == kReset && config_.socket) {
      linger abort{1, 0};  // close with RST instead of FIN
      ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    } else if (how == kHangUp && config_.socket) {
      // FIN first, so the host reads end of stream even if it has unread
      // bytes in flight towards us.
      ::shutdown(fd_, SHUT_WR);
    }
    ::close(fd_);
    fd_ = -1;
    queued_.clear();
  }
  // The object may outlive the link (its print data still queued), but not
  // its descriptor.
  if (ended_) std::exchange(ended_, nullptr)(this);
}

void StreamSession::Send(const uint8_t *data, size_t n) {
  if (n == 0 || ctx_.core.Silent()) return;
  bool wantWritable = false;
  {
    std::lock_guard lock(sendMutex_);
    if (fd_ < 0) return;
    ctx_.out.Hex("tx", config_.tag, data, n);
    const uint64_t now = NowMs();
    if (!queued_.empty() && now - stuckSinceMs_ >= kSendPatienceMs) queued_.clear();
    if (queued_.empty()) stuckSinceMs_ = now;
    queued_.insert(queued_.end(), data, data + n);
    WriteQueued();
    wantWritable = !queued_.empty() && !writable_;
    if (wantWritable) writable_ = true;
  }
  if (wantWritable) ctx_.loop.Dispatch([self = shared_from_this()] { self->Rewatch(); });
}

void StreamSession::WriteQueued() {
  size_t sent = 0;
  while (sent < queued_.size()) {
    const ssize_t k = config_.socket ? ::send(fd_, queued_.data() + sent, queued_.size() - sent, MSG_NOSIGNAL)
                                     : ::write(fd_, queued_.data() + sent, queued_.size() - sent);
    if (k > 0) {
      sent += static_cast<size_t>(k);
      stuckSinceMs_ = NowMs();
      continue;
    }
    if (k < 0 && errno == EINTR) continue;
    if (k < 0 && errno != EAGAIN && errno != EWOULDBLOCK) sent = queued_.size();  // the link is gone
    break;
  }
  queued_.erase(queued_.begin(), queued_.begin() + static_cast<long>(sent));
}

void StreamSession::OnWritable() {
  bool done;
  {
    std::lock_guard lock(sendMutex_);
    if (fd_ < 0) return;
    WriteQueued();
    done = queued_.empty();
    if (done) writable_ = false;
  }
  if (done) Rewatch();
}

void StreamSession::PushPacket(uint8_t type, uint8_t p1, uint8_t p2, uint8_t p3, uint8_t p4, uint8_t p5) {
  auto packet = rw::MakeStatusPacket(type, p1, p2, p3, p4, p5);
  Send(packet.data(), packet.size());
}

// Error status: the low byte in type 0, the next two in type 6.
void StreamSession::PushStatus() {
  const uint32_t error = ctx_.core.Error();
  const uint8_t info = ctx_.core.InfoStatus();
  PushPacket(0, 0, info, static_cast<uint8_t>(error), kProtocolVersion >> 8, kProtocolVersion & 0xFF);
  PushPacket(6, static_cast<uint8_t>(error >> 16), static_cast<uint8_t>(error >> 8), 0, 0, 0);
}

void StreamSession::PushCounters() {
  const uint32_t printed = ctx_.core.PrintedCount(), received = ctx_.core.ReceivedCount();
  PushPacket(2, static_cast<uint8_t>(printed), static_cast<uint8_t>(printed >> 8), static_cast<uint8_t>(printed >> 16),
             static_cast<uint8_t>(printed >> 24), 0);
  PushPacket(3, static_cast<uint8_t>(received >> 24), static_cast<uint8_t>(received >> 16),
             static_cast<uint8_t>(received >> 8), static_cast<uint8_t>(received), 0);
  pushedPrinted_ = printed;
  pushedReceived_ = received;
  lastCounterPushMs_ = NowMs();
}

// Type 4: P1 = B, P2 = A, signed dots.
void StreamSession::PushAdjustment() {
  auto adjust = ctx_.core.LabelAdjustment();
  PushPacket(4, static_cast<uint8_t>(adjust[1]), static_cast<uint8_t>(adjust[0]), 0, 0, 0);
}

void StreamSession::PushAll() {
  const auto &res = ctx_.core.GetConfig().resolution;
  PushPacket(1, static_cast<uint8_t>(handshakeAnswer_ >> 8), static_cast<uint8_t>(handshakeAnswer_), res[2], res[0],
             res[1]);
  PushStatus();
  PushCounters();
  PushAdjustment();
  seenState_ = ctx_.core.StateVersion();
  nextPushMs_ = NowMs() + ctx_.settings.pushIntervalMs;
}

bool StreamSession::OnRealtime(const RealtimeScanner::Event &ev) {
  switch (ev.kind) {
    case RealtimeScanner::Event::StatusRequest: {
      uint8_t answer = ctx_.core.RealtimeStatus(ev.n);
      Send(&answer, 1);
      break;
    }
    case RealtimeScanner::Event::ClearBuffer:
      ctx_.core.ClearBuffer();
      return true;
    case RealtimeScanner::Event::ClearError:
      ctx_.core.ClearRecoverableErrors();
      break;
    case RealtimeScanner::Event::PushEnable: {
      const auto &c = ev.challenge;
      handshakeAnswer_ = rw::HandshakeAnswer(c.r1, c.r2, c.r3, c.r4);
      pushMode_ = true;
      PushAll();
      Tick(kIdleSlice);
      break;
    }
  }
  return false;
}

void StreamSession::Follow(std::vector<uint8_t> &print, size_t from, bool paused) {
  // Real-time commands are looked for where the framer says commands begin.
  bool cleared = false;
  const CommandFramer::Visit look = [&](uint8_t byte, bool atStart) {
    if (cleared || (!atStart && scanner_.Idle())) return;
    if (auto ev = scanner_.Feed(byte, atStart)) cleared = OnRealtime(*ev) || cleared;
  };
  if (from < print.size()) framer_.Take(print.data() + from, print.size() - from, look);
  if (paused) framer_.Pause(look);
  if (cleared) {  // the buffer clear drops what came before it, its own bytes too
    print.clear();
    framer_.Reset();
  }
}

void StreamSession::OnBytes(const uint8_t *data, size_t n) {
  ctx_.core.CountReceived(n);
  ctx_.out.Hex("rx", config_.tag, data, n);
  std::vector<uint8_t> print;
  print.reserve(n);
  auto self = shared_from_this();
  PacketFilter::OnPacket onPacket = [&](const rw::PacketHeader &h, const std::vector<uint8_t> &payload) {
    const auto &handler = ctx_.core.Maintenance();
    if (!config_.answerMaintenance || !handler) return;
    handler(h, payload, [self](const uint8_t *reply, size_t len) { self->Send(reply, len); });
  };
  for (size_t i = 0; i < n;) {
    // While nothing is half recognised, print data passes in runs up to the
    // next byte that begins a command and may begin a packet or a real-time
    // command; bytes inside a command never do.
    if (filter_.Idle() && scanner_.Idle()) {
      const size_t run = framer_.PassOver(data + i, n - i);
      print.insert(print.end(), data + i, data + i + run);
      if ((i += run) == n) break;
    }
    const uint8_t byte = data[i++];
    const size_t from = print.size();
    // The filter first, so that a buffer clear also drops its own bytes;
    // only a 03 that begins a command may begin a packet.
    if (filter_.Idle() && byte == rw::kPacketStart && !framer_.StartsCommand(byte))
      print.push_back(byte);
    else
      filter_.Feed(byte, print, onPacket);
    Follow(print, from, false);
  }
  ctx_.core.Enqueue(self, std::move(print));
}

}  // namespace rwsim
