// The one loop that waits for everything the virtual printer listens to:
// every service watches its descriptors here and is called back on the
// loop's thread when they are ready or when one of its timers is due. Work
// that must block (the print mechanism's pace, rendering) stays on its own
// thread and hands results back with Post.
#pragma once

#include <sys/epoll.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace rwsim {

class EventLoop {
 public:
  using Clock = std::chrono::steady_clock;
  // Called with the ready events (EPOLLIN, EPOLLOUT, EPOLLHUP, EPOLLERR).
  using Handler = std::function<void(uint32_t events)>;
  using Timer = std::pair<Clock::time_point, uint64_t>;

  EventLoop();
  ~EventLoop();
  EventLoop(const EventLoop &) = delete;
  EventLoop &operator=(const EventLoop &) = delete;

  // On the loop's thread (or before Run). Watch adds `fd` or changes what
  // it waits for; a descriptor is forgotten before it is closed.
  void Watch(int fd, uint32_t events, Handler handler);
  void Forget(int fd);
  Timer After(Clock::duration delay, std::function<void()> fn);
  Timer At(Clock::time_point due, std::function<void()> fn);
  // Harmless for a timer that already ran.
  void Cancel(const Timer &timer);

  // From any thread: runs `fn` on the loop's thread soon (at once when
  // called there).
  void Post(std::function<void()> fn);
  void Dispatch(std::function<void()> fn);
  // Ends Run after the handler that is running; from any thread.
  void Quit();
  bool InLoop() const { return std::this_thread::get_id() == owner_.load(); }

  // Serves until Quit, on the calling thread, which becomes the loop's.
  void Run();

 private:
  struct Watched {
    uint32_t generation;
    std::shared_ptr<Handler> handler;
  };
  void Wake();
  void RunPosted();
  void RunDueTimers();
  int MsUntilNextTimer() const;

  int epoll_ = -1;
  int wake_ = -1;
  std::atomic<std::thread::id> owner_;
  std::atomic<bool> quit_{false};
  // A descriptor number comes back after close; the generation in the
  // event tells a ready event of the old one from the new one.
  std::unordered_map<int, Watched> watched_;
  uint32_t generation_ = 0;
  std::map<Timer, std::function<void()>> timers_;
  uint64_t timerSequence_ = 0;
  std::mutex postedMutex_;
  std::vector<std::function<void()>> posted_;
};

// One pending run at most: setting it again moves it. Used on the loop's
// thread only; it must not outlive the loop.
class LoopTimer {
 public:
  explicit LoopTimer(EventLoop &loop) : loop_(loop) {}
  ~LoopTimer() { Cancel(); }
  LoopTimer(const LoopTimer &) = delete;
  LoopTimer &operator=(const LoopTimer &) = delete;

  void At(EventLoop::Clock::time_point due, std::function<void()> fn);
  void After(EventLoop::Clock::duration delay, std::function<void()> fn) {
    At(EventLoop::Clock::now() + delay, std::move(fn));
  }
  void Cancel();
  bool Pending() const { return pending_; }

 private:
  EventLoop &loop_;
  EventLoop::Timer timer_;
  bool pending_ = false;
};

}  // namespace rwsim
