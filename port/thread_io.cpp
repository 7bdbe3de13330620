#include "port/thread_io.h"

#include "base/last_error.h"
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
  stop_.store(false);
  leaving_.store(false);
  int target = started_.fetch_add(1) + 1;
  if (!StartLibraryThread([this] { WorkerLoop(); })) {
    // No worker, no input: the open fails.
    SetLastError(ROLLWISE_E_OPEN_FAILED, "the system refused a thread to receive from %s", DeviceName());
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
    // Every transport's read waits for input, its time-out or a wake-up;
    // one that comes back empty has changed a flag this loop looks at, or
    // found nothing within the time-out.
    ReadAndNotify(chunk, chunkSize_ < kWorkerBuffer ? chunkSize_ : kWorkerBuffer, kWorkerReadTimeoutMs);
  }
  workerId_.store(std::thread::id{});
  leaving_.store(true);
  leavingEvents_.Notify();
  Bump(exited_);
}

bool VqThreadIO::AwaitWorkerEnd(MonoTime until) {
  return leavingEvents_.Await(until, [&] { return leaving_.load() || !WorkerAlive(); });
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

}  // namespace rw
