// Ports with input: a worker thread keeps reading the device in chunks and
// hands each chunk to the received callback.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/event_count.h"
#include "port/io.h"

namespace rw {

class VqThreadIO : public virtual VqIO {
 public:
  ~VqThreadIO() override;

  // True on the worker thread of this port: closing from there must not wait
  // for the worker to end.
  bool OnWorkerThread() const { return workerId_.load() == std::this_thread::get_id(); }
  bool WorkerAlive() const { return started_.load() != exited_.load(); }
  // Waits until the worker has left its loop, until `until` at the latest;
  // true when it has (or there is none).
  bool AwaitWorkerEnd(MonoTime until);

 protected:
  // Called by a transport's open once the device is open: starts the
  // worker, returning when it runs.
  void StartWorker();
  // Called by a transport's CloseDevice: asks the worker to stop and waits
  // for it (not when called on the worker itself).
  void StopWorker();
  void SetReadChunkSize(int size) { chunkSize_ = size; }

 private:
  void WorkerLoop();
  void StartCloser();
  void Bump(std::atomic<int> &counter);

  std::atomic<int> started_{0}, running_{0}, exited_{0};
  std::atomic<bool> stop_{false};
  std::atomic<std::thread::id> workerId_{};
  int chunkSize_ = 64;
  std::atomic<int> closersRequested_{0}, closersStarted_{0}, closersFinished_{0};
  // The counters above change under this mutex, and a destructor waits on
  // it: a waiter that then destroys the port finds no thread still
  // touching it.
  std::mutex stateMutex_;
  std::condition_variable stateChanged_;
  // For the timed wait of a close: the worker says here that it leaves,
  // before it bumps its exit under the mutex.
  std::atomic<bool> leaving_{false};
  EventCount leavingEvents_;
};

}  // namespace rw
