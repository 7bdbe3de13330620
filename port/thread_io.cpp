#include "port/thread_io.h"

#include <chrono>

#include "base/clock.h"
#include "port/library_threads.h"

namespace rw {
namespace {
constexpr int kWorkerBuffer = 1024;
constexpr unsigned kWorkerReadTimeoutMs = 100;
}  // namespace

// Counters change under the lock and wake waiters before it is released,
// so a waiter that then destroys the port finds no thread still touching it.
void VqThreadIO::Bump(std::atomic<int> &counter) {
  std::lock_guard lock(stateMutex_);
  counter.fetch_add(1);
  stateChanged_.notify_all();
}

VqThreadIO::~VqThreadIO() {
  stop_.store(true);
  std::unique_lock lock(stateMutex_);
  if (!OnWorkerThread()) {
    stateChanged_.wait(lock, [&] { return !WorkerAlive(); });
  }
  stateChanged_.wait(lock, [&] { return closersFinished_.load() == closersRequested_.load(); });
}

void VqThreadIO::StartWorker() {
  ring_.Allocate();
  ring_.SkipAll();
  stop_.store(false);
  int target = started_.fetch_add(1) + 1;
  if (!StartLibraryThread([this] { WorkerLoop(); })) {
    // No worker, no input: the open fails.
    Bump(exited_);
    SetOpened(false);
    return;
  }
  std::unique_lock lock(stateMutex_);
  stateChanged_.wait(lock, [&] { return running_.load() == target; });
}

void VqThreadIO::StopWorker() {
  stop_.store(true);
  if (OnWorkerThread()) return;
  std::unique_lock lock(stateMutex_);
  stateChanged_.wait(lock, [&] { return !WorkerAlive(); });
}

void VqThreadIO::WorkerLoop() {
  workerId_.store(std::this_thread::get_id());
  Bump(running_);
  uint8_t chunk[kWorkerBuffer];
  while (!stop_.load() && !LibraryEnding()) {
    if (!IsOpened()) break;
    if (IsBroken()) {
      StartCloser();
      break;
    }
    if (IsReadEnded() || IsReadCanceled()) break;
    int n = ReadAndNotify(chunk, chunkSize_ < kWorkerBuffer ? chunkSize_ : kWorkerBuffer, kWorkerReadTimeoutMs);
    if (n > 0) {
      for (int i = 0; i < n; ++i) {
        if (!IsOpened() || IsBroken() || IsReadEnded() || IsReadCanceled()) break;
        if (!ring_.Push(chunk[i])) break;
      }
    } else if (n == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  workerId_.store(std::thread::id{});
  Bump(exited_);
}

// The worker cannot close its own port (closing waits for the worker), so a
// short-lived thread does it.
void VqThreadIO::StartCloser() {
  int target = closersRequested_.fetch_add(1) + 1;
  auto closeOnce = [this] {
    Bump(closersStarted_);
    Close();
    Bump(closersFinished_);
  };
  if (!StartLibraryThread(closeOnce)) {
    // Closing here instead only skips the wait for this very thread.
    closeOnce();
    return;
  }
  std::unique_lock lock(stateMutex_);
  stateChanged_.wait(lock, [&] { return closersStarted_.load() >= target; });
}

int VqThreadIO::Receive(uint8_t *buffer, int count, unsigned timeout) {
  if (stop_.load()) return 0;
  if (buffer == nullptr || count <= 0) return 0;
  const uint64_t start = MonotonicMs(), limit = WholeSecondsLimitMs(timeout);
  int taken = 0;
  for (;;) {
    if (!WorkerAlive() || !IsOpened() || IsBroken() || IsReadEnded() || IsReadCanceled()) return -1;
    if (MonotonicMs() - start > limit || taken >= count) return taken;
    uint8_t b;
    if (ring_.Pop(b)) {
      buffer[taken++] = b;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (stop_.load()) return taken;
  }
}

void VqThreadIO::Skip(int count) {
  if (count > 0) ring_.Skip(static_cast<uint32_t>(count));
}

}  // namespace rw
