#include "port/library_threads.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "base/debug_channel.h"
#include "base/never_destroyed.h"
#include "port/process.h"

namespace rw {
namespace {

// How long the library waits for its threads when it ends. Workers stop
// within one read slice; what is left is a caller's callback that does not
// return, which the wait must not turn into a hang.
constexpr auto kDrainLimit = std::chrono::seconds(2);

std::atomic<bool> g_ending{false};

// Threads are kept joinable: a thread that finished is joined by the next
// start or by the drain, so a drained library has no thread left inside
// its code, not even in a thread's last instructions.
struct Threads {
  std::mutex mutex;
  std::condition_variable changed;
  std::list<std::thread> running;
  std::vector<std::thread> finished;
  // Threads do not survive fork: a child sets its parent's records aside
  // and has none to wait for.
  long owner = 0;
  std::list<std::thread> inherited;

  void JoinFinished() {
    for (auto &t : finished) t.join();
    finished.clear();
  }
};

Threads &Tracked() {
  static NeverDestroyed<Threads> threads;
  return threads.Get();
}

}  // namespace

// Runs when the library is unloaded, and at process exit after the static
// objects are gone, which is why everything a library thread touches is
// never destroyed.
void DrainLibraryThreads(bool joinFinished, bool threadsGone) {
  g_ending.store(true);
  if (threadsGone) return;
  Threads &t = Tracked();
  std::unique_lock lock(t.mutex);
  if (t.owner != ProcessId()) return;
  t.changed.wait_for(lock, kDrainLimit, [&] { return t.running.empty(); });
  if (joinFinished) {
    t.JoinFinished();
  } else {
    for (auto &finished : t.finished) finished.detach();
    t.finished.clear();
  }
  if (!t.running.empty()) DebugText("rollwise: library threads still running at unload\n");
}

bool StartLibraryThread(std::function<void()> fn) {
  Threads &t = Tracked();
  std::lock_guard lock(t.mutex);
  t.JoinFinished();
  if (t.owner != ProcessId()) {
    t.inherited.splice(t.inherited.end(), t.running);
    t.owner = ProcessId();
  }
  auto self = t.running.emplace(t.running.end());
  try {
    // The new thread files itself as finished under the lock this start
    // still holds, so `self` is in place before it can be moved.
    *self = std::thread([fn = std::move(fn), self] {
      try {
        fn();
      } catch (...) {
        DebugText("rollwise: internal error on a library thread\n");
      }
      Threads &t = Tracked();
      std::lock_guard lock(t.mutex);
      t.finished.push_back(std::move(*self));
      t.running.erase(self);
      t.changed.notify_all();
    });
  } catch (const std::system_error &) {
    t.running.erase(self);
    DebugText("rollwise: cannot start a thread\n");
    return false;
  }
  return true;
}

bool LibraryEnding() { return g_ending.load(std::memory_order_relaxed); }

}  // namespace rw
