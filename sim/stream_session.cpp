#include "sim/stream_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <vector>

namespace rwsim {
namespace {

uint64_t NowMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

constexpr int kIdleSliceMs = 50;        // how soon fault switches and pushes are noticed
constexpr unsigned kCounterPushGapMs = 100;
constexpr int kSendPatienceMs = 2000;   // a host that reads nothing loses answers
constexpr uint16_t kProtocolVersion = 2;

}  // namespace

StreamSession::StreamSession(Context &ctx, int fd, Config config)
    : ctx_(ctx), config_(std::move(config)), fd_(fd), wake_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  int flags = fcntl(fd_, F_GETFL);
  if (flags >= 0) fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
}

StreamSession::~StreamSession() {
  if (fd_ >= 0) ::close(fd_);
  if (wake_ >= 0) ::close(wake_);
}

void StreamSession::Ask(Request r) {
  request_.store(r);
  std::lock_guard lock(wakeMutex_);
  if (wake_ < 0) return;  // the session has ended
  uint64_t one = 1;
  ssize_t ignored = ::write(wake_, &one, sizeof one);
  (void)ignored;
}

void StreamSession::Stop() { Ask(kStop); }
void StreamSession::HangUp() { Ask(kHangUp); }
void StreamSession::Reset() { Ask(kReset); }

void StreamSession::CloseLink(Request how) {
  std::lock_guard lock(sendMutex_);
  if (fd_ < 0) return;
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
}

void StreamSession::Send(const uint8_t *data, size_t n) {
  if (n == 0 || ctx_.core.Silent()) return;
  std::lock_guard lock(sendMutex_);
  if (fd_ < 0) return;
  ctx_.out.Hex("tx", config_.tag, data, n);
  size_t sent = 0;
  const uint64_t start = NowMs();
  while (sent < n) {
    ssize_t k = config_.socket ? ::send(fd_, data + sent, n - sent, MSG_NOSIGNAL) : ::write(fd_, data + sent, n - sent);
    if (k > 0) {
      sent += static_cast<size_t>(k);
      continue;
    }
    if (k < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return;
    uint64_t waited = NowMs() - start;
    if (waited >= static_cast<uint64_t>(kSendPatienceMs)) return;
    pollfd p{fd_, POLLOUT, 0};
    ::poll(&p, 1, static_cast<int>(kSendPatienceMs - waited));
  }
}

void StreamSession::PushPacket(uint8_t type, uint8_t p1, uint8_t p2, uint8_t p3, uint8_t p4, uint8_t p5) {
  auto packet = rw::MakeStatusPacket(type, p1, p2, p3, p4, p5);
  Send(packet.data(), packet.size());
}

// Information byte 0: bit 0 off-line, bit 1 data waiting to be printed.
// Error status: the low byte in type 0, the next two in type 6.
void StreamSession::PushStatus() {
  const uint32_t error = ctx_.core.Error();
  const uint8_t info = static_cast<uint8_t>((ctx_.core.Stalled() ? 0x01 : 0) | (ctx_.core.Buffered() ? 0x02 : 0));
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
      ctx_.core.SetError(0);
      break;
    case RealtimeScanner::Event::PushEnable: {
      const auto &c = ev.challenge;
      handshakeAnswer_ = rw::HandshakeAnswer(c.r1, c.r2, c.r3, c.r4);
      pushMode_ = true;
      PushAll();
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

void StreamSession::Run() {
  std::vector<uint8_t> buffer(64 * 1024);
  bool peerClosed = false;
  for (;;) {
    const int request = request_.load();
    if (request != kNone) {
      CloseLink(static_cast<Request>(request));
      break;
    }
    // A silent printer is as good as dead: it does not even notice the host
    // closing, so the host's graceful close has to give up on it.
    if (peerClosed && !ctx_.core.Silent()) {
      CloseLink(kHangUp);
      break;
    }
    uint64_t now = NowMs();
    int timeout = kIdleSliceMs;
    if (pushMode_ && nextPushMs_ > now) timeout = static_cast<int>(std::min<uint64_t>(timeout, nextPushMs_ - now));
    const bool reading = !peerClosed && !ctx_.core.BufferFull();
    pollfd fds[2] = {{fd_, static_cast<short>(reading ? POLLIN : 0), 0}, {wake_, POLLIN, 0}};
    int ready = ::poll(fds, 2, timeout);
    bool gotBytes = false;
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) && reading) {
      ssize_t k = ::read(fd_, buffer.data(), buffer.size());
      if (k > 0) {
        OnBytes(buffer.data(), static_cast<size_t>(k));
        gotBytes = true;
      } else if (k == 0) {
        peerClosed = true;
      } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        CloseLink(kStop);  // reset by the host, or the terminal went away
        break;
      }
    }
    if (!gotBytes) {
      // A pause: bytes held for an undecided packet header were print data.
      std::vector<uint8_t> print;
      filter_.Release(print);
      Follow(print, 0, true);
      ctx_.core.Enqueue(shared_from_this(), std::move(print));
    }
    if (pushMode_ && !ctx_.core.Silent()) {
      now = NowMs();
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
  }
  // The object may outlive the link (its print data still queued), but not
  // its descriptors.
  {
    std::lock_guard lock(wakeMutex_);
    if (wake_ >= 0) ::close(wake_);
    wake_ = -1;
  }
  finished_.store(true);
}

}  // namespace rwsim
