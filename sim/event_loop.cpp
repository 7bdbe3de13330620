/*
 * Runs a single-threaded epoll loop with timers and a queue that other threads can fill. Each
 * watched descriptor is registered under a key with its generation in the high 32 bits and the
 * descriptor in the low 32. An eventfd under the all-ones key wakes the loop for Post and Quit.
 * Each round waits until the next timer is due, runs the ready handlers, then the posted
 * functions, then the timers that were due. LoopTimer wraps one timer and clears its pending flag
 * when that timer runs.
 */
#include "sim/event_loop.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

namespace rwsim {
namespace {
// Descriptor numbers stay below 2^31, so no watched key has all-ones low bits that could match
// this key.
constexpr uint64_t kWakeKey = ~uint64_t{0};
constexpr int kBatch = 64;
}  // namespace

EventLoop::EventLoop()
    : epoll_(epoll_create1(EPOLL_CLOEXEC)), wake_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      owner_(std::this_thread::get_id()) {
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.u64 = kWakeKey;
  epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &ev);
}

EventLoop::~EventLoop() {
  if (wake_ >= 0) ::close(wake_);
  if (epoll_ >= 0) ::close(epoll_);
}

void EventLoop::Watch(int fd, uint32_t events, Handler handler) {
  epoll_event ev{};
  ev.events = events;
  auto found = watched_.find(fd);
  if (found != watched_.end()) {
    // A new handler object: the old one may be the one running now.
    found->second.handler = std::make_shared<Handler>(std::move(handler));
    // Re-watching keeps the generation, so events already queued for this descriptor reach the new
    // handler.
    ev.data.u64 = uint64_t{found->second.generation} << 32 | static_cast<uint32_t>(fd);
    epoll_ctl(epoll_, EPOLL_CTL_MOD, fd, &ev);
    return;
  }
  const uint32_t generation = ++generation_;
  watched_[fd] = Watched{generation, std::make_shared<Handler>(std::move(handler))};
  ev.data.u64 = uint64_t{generation} << 32 | static_cast<uint32_t>(fd);
  epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev);
}

void EventLoop::Forget(int fd) {
  if (watched_.erase(fd)) epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
}

EventLoop::Timer EventLoop::After(Clock::duration delay, std::function<void()> fn) {
  return At(Clock::now() + delay, std::move(fn));
}

EventLoop::Timer EventLoop::At(Clock::time_point due, std::function<void()> fn) {
  // The sequence number keeps keys unique, so two timers due at the same instant are both kept and
  // run in the order they were set.
  Timer timer{due, ++timerSequence_};
  timers_.emplace(timer, std::move(fn));
  return timer;
}

// A timer that has already run was erased by RunDueTimers, so this erase finds nothing.
void EventLoop::Cancel(const Timer &timer) { timers_.erase(timer); }

void EventLoop::Post(std::function<void()> fn) {
  {
    std::lock_guard lock(postedMutex_);
    posted_.push_back(std::move(fn));
  }
  Wake();
}

void EventLoop::Dispatch(std::function<void()> fn) {
  if (InLoop())
    fn();
  else
    Post(std::move(fn));
}

void EventLoop::Quit() {
  quit_.store(true);
  Wake();
}

void EventLoop::Wake() {
  uint64_t one = 1;
  ssize_t ignored = ::write(wake_, &one, sizeof one);
  (void)ignored;
}

void EventLoop::RunPosted() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(postedMutex_);
    // Swapping under the lock lets the posted functions call Post themselves without deadlocking;
    // what they post runs in the next round.
    batch.swap(posted_);
  }
  for (auto &fn : batch) fn();
}

void EventLoop::RunDueTimers() {
  // Only timers due now: one that a timer adds for now waits for the next
  // round, so that descriptors get their turn.
  const auto now = Clock::now();
  std::vector<std::function<void()>> due;
  while (!timers_.empty() && timers_.begin()->first.first <= now) {
    // Each timer is moved out and erased before any of them runs, so a running timer can set or
    // cancel timers without disturbing this walk.
    due.push_back(std::move(timers_.begin()->second));
    timers_.erase(timers_.begin());
  }
  for (auto &fn : due) fn();
}

int EventLoop::MsUntilNextTimer() const {
  if (timers_.empty()) return -1;
  const auto left = timers_.begin()->first.first - Clock::now();
  if (left <= Clock::duration::zero()) return 0;
  // Rounded up, so that a timer is never woken for too early.
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

void EventLoop::Run() {
  // From here on, InLoop is true on this thread, so Dispatch calls functions directly.
  owner_.store(std::this_thread::get_id());
  epoll_event events[kBatch];
  while (!quit_.load()) {
    const int n = epoll_wait(epoll_, events, kBatch, MsUntilNextTimer());
    // EINTR leaves n negative, so no handlers run, but the posted functions and due timers still
    // do.
    if (n < 0 && errno != EINTR) break;
    for (int i = 0; i < n && !quit_.load(); ++i) {
      const uint64_t key = events[i].data.u64;
      if (key == kWakeKey) {
        uint64_t count;
        ssize_t ignored = ::read(wake_, &count, sizeof count);
        (void)ignored;
        continue;
      }
      // A handler earlier in this batch may have forgotten the descriptor,
      // or closed it and watched a new one under the same number.
      auto found = watched_.find(static_cast<int>(key & 0xFFFFFFFFu));
      if (found == watched_.end() || found->second.generation != key >> 32) continue;
      // The copy keeps the handler alive if it re-watches or forgets its own descriptor while
      // running.
      const std::shared_ptr<Handler> handler = found->second.handler;
      (*handler)(events[i].events);
    }
    RunPosted();
    RunDueTimers();
  }
}

void LoopTimer::At(EventLoop::Clock::time_point due, std::function<void()> fn) {
  Cancel();
  pending_ = true;
  // pending_ is cleared before fn runs, so that an fn which sets this timer again stays marked as
  // pending.
  timer_ = loop_.At(due, [this, fn = std::move(fn)] {
    pending_ = false;
    fn();
  });
}

void LoopTimer::Cancel() {
  if (pending_) loop_.Cancel(timer_);
  pending_ = false;
}

}  // namespace rwsim
