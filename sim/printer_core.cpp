/*
 * Simulates the print mechanism on its own thread. Enqueue appends chunks under queueMutex_.
 * PrintLoop takes them a slice at a time, passes each slice to the sink, lets the source's
 * interpreter find process-ID requests and label adjustments, and counts printed bytes. Status
 * bits sit in atomics that any thread may change; each change wakes the loop, which waits while
 * Stalled() holds. WaitPrinted blocks until the queue is empty and no slice is printing, and links
 * are held weakly so ended sessions drop out.
 */
#include "sim/printer_core.h"

#include <algorithm>
#include <chrono>

namespace rwsim {

PrinterCore::~PrinterCore() { Stop(); }

void PrinterCore::Start() {
  std::lock_guard lock(queueMutex_);
  stop_ = false;
  // The thread starts only once; calling Start while it runs only clears stop_.
  if (!printer_.joinable()) printer_ = std::thread([this] { PrintLoop(); });
}

void PrinterCore::Stop() {
  {
    std::lock_guard lock(queueMutex_);
    // Setting stop_ under the lock ensures the loop sees it before it waits again.
    stop_ = true;
  }
  queueChanged_.notify_all();
  // Join happens outside the lock because the loop needs it to finish.
  if (printer_.joinable()) printer_.join();
}

void PrinterCore::SetState(const NamedState &state, bool on) {
  if (on) {
    error_.fetch_or(state.errorBit);
    conditions_.fetch_or(state.infoBit);
  } else {
    error_.fetch_and(~state.errorBit);
    // conditions_ is 8 bits wide, so the complemented mask is cut to 8 bits.
    conditions_.fetch_and(static_cast<uint8_t>(~state.infoBit));
  }
  Bump();
  // Wakes the loop so a stall that has ended lets printing resume.
  queueChanged_.notify_all();
}

void PrinterCore::SetOffline(bool on) { SetState(*FindState("offline"), on); }

void PrinterCore::SetError(uint32_t bits) {
  // Replaces every error bit, unlike SetState, which changes only its own bit.
  error_.store(bits);
  Bump();
  queueChanged_.notify_all();
}

void PrinterCore::ClearRecoverableErrors() {
  error_.fetch_and(~RecoverableErrors());
  Bump();
  queueChanged_.notify_all();
}

void PrinterCore::SetSilent(bool on) {
  silent_.store(on);
  Bump();
}

uint8_t PrinterCore::InfoStatus() const { return InformationStatus(Error(), Conditions(), Buffered() != 0); }

uint8_t PrinterCore::RealtimeStatus(int n) const { return RealtimeStatusByte(n, Error(), Conditions()); }

void PrinterCore::SetLabelAdjustment(int8_t a, int8_t b) {
  // a goes in the high byte and b in the low byte: a = -1, b = 2 store 0xFF02, and LabelAdjustment
  // splits that back into -1 and 2, so readers always see a matching pair.
  labelAdjustment_.store(static_cast<uint16_t>(static_cast<uint8_t>(a) << 8 | static_cast<uint8_t>(b)));
  Bump();
}

std::array<int8_t, 2> PrinterCore::LabelAdjustment() const {
  uint16_t v = labelAdjustment_.load();
  return {static_cast<int8_t>(v >> 8), static_cast<int8_t>(v & 0xFF)};
}

void PrinterCore::Enqueue(const std::shared_ptr<PrintSource> &from, const uint8_t *data, size_t n) {
  Enqueue(from, std::vector<uint8_t>(data, data + n));
}

void PrinterCore::Enqueue(const std::shared_ptr<PrintSource> &from, std::vector<uint8_t> &&bytes) {
  const size_t n = bytes.size();
  // An empty chunk is not queued and wakes nobody.
  if (n == 0) return;
  {
    std::lock_guard lock(queueMutex_);
    queue_.push_back(Chunk{from, std::move(bytes), 0});
    // Counted under the same lock as the push, so the loop's subtraction never runs ahead of it.
    buffered_.fetch_add(n);
  }
  queueChanged_.notify_all();
}

void PrinterCore::ClearBuffer() {
  {
    std::lock_guard lock(queueMutex_);
    queue_.clear();
    // Only queued chunks go; a slice already taken out keeps printing.
    buffered_.store(0);
  }
  queueChanged_.notify_all();
}

bool PrinterCore::WaitPrinted(unsigned ms) {
  std::unique_lock lock(queueMutex_);
  // True once the queue is empty and no slice is printing; false if ms pass first.
  return queueChanged_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return queue_.empty() && !printing_; });
}

void PrinterCore::PrintLoop() {
  using clock = std::chrono::steady_clock;
  // With a print speed the mechanism earns its budget over time, in slices
  // small enough that answers are not held back noticeably.
  auto lastTick = clock::now();
  double budget = 0;
  std::unique_lock lock(queueMutex_);
  while (!stop_) {
    if (queue_.empty() || Stalled()) {
      // While idle or stalled the loop checks every 50 ms, and the budget is reset so waiting
      // earns no bytes.
      queueChanged_.wait_for(lock, std::chrono::milliseconds(50));
      lastTick = clock::now();
      budget = 0;
      continue;
    }
    Chunk &front = queue_.front();
    size_t take = front.bytes.size() - front.done;
    if (config_.printBytesPerSecond > 0) {
      auto now = clock::now();
      // Earns speed × elapsed bytes, capped at one second's worth: at 1000 B/s, 30 ms earn 30
      // bytes.
      budget += std::chrono::duration<double>(now - lastTick).count() * config_.printBytesPerSecond;
      budget = std::min(budget, static_cast<double>(config_.printBytesPerSecond));
      lastTick = now;
      // Under one byte of budget, wait 5 ms and earn more.
      if (budget < 1) {
        queueChanged_.wait_for(lock, std::chrono::milliseconds(5));
        continue;
      }
      take = std::min(take, static_cast<size_t>(budget));
      budget -= static_cast<double>(take);
    }
    // Taken out of the queue (whole when it can be), so the lock can be
    // let go while the bytes are printed.
    std::shared_ptr<PrintSource> from = front.from;
    std::vector<uint8_t> slice;
    // An untouched chunk taken whole is moved without copying.
    if (front.done == 0 && take == front.bytes.size()) {
      slice.swap(front.bytes);
      queue_.pop_front();
    } else {
      slice.assign(front.bytes.begin() + static_cast<long>(front.done),
                   front.bytes.begin() + static_cast<long>(front.done + take));
      front.done += take;
      if (front.done == front.bytes.size()) queue_.pop_front();
    }
    printing_ = true;
    // Printing runs unlocked, so Enqueue and status calls never wait on it.
    lock.unlock();

    if (sink_) sink_(slice.data(), slice.size());
    size_t counted = 0;
    for (size_t at = 0; at < slice.size();) {
      size_t used = 0;
      // Each source keeps its own interpreter, so a command split across slices is still
      // recognised.
      const auto ev = from->interpreter.Next(slice.data() + at, slice.size() - at, &used);
      at += used;
      if (!ev) break;
      if (ev->kind == PrintInterpreter::Event::ProcessId) {
        // Everything up to the request is printed before the answer leaves.
        printed_.fetch_add(static_cast<uint32_t>(at - counted));
        counted = at;
        auto answer = ProcessIdAnswer(ev->d);
        from->Answer(answer.data(), answer.size());
      } else {
        // d[1] (ta) becomes the high value and d[0] (tb) the low one.
        SetLabelAdjustment(static_cast<int8_t>(ev->d[1]), static_cast<int8_t>(ev->d[0]));
      }
    }
    printed_.fetch_add(static_cast<uint32_t>(slice.size() - counted));

    lock.lock();
    printing_ = false;
    // Clamped at zero because ClearBuffer may have zeroed buffered_ while the slice printed.
    buffered_.fetch_sub(std::min(buffered_.load(), take));
    queueChanged_.notify_all();
  }
}

void PrinterCore::AddLink(const std::weak_ptr<Link> &link) {
  std::lock_guard lock(linksMutex_);
  // Expired links are pruned on each add, so the list does not grow with ended sessions.
  std::erase_if(links_, [](const std::weak_ptr<Link> &l) { return l.expired(); });
  links_.push_back(link);
}

std::vector<std::shared_ptr<Link>> PrinterCore::LiveLinks() {
  std::lock_guard lock(linksMutex_);
  std::vector<std::shared_ptr<Link>> live;
  // Links are locked into strong pointers under the mutex, and callers act on them after it is
  // released.
  for (auto &l : links_)
    if (auto s = l.lock()) live.push_back(std::move(s));
  return live;
}

void PrinterCore::HangUpAll() {
  // HangUp runs without linksMutex_ held, so a link may call AddLink or LiveLinks without
  // deadlock.
  for (auto &l : LiveLinks()) l->HangUp();
}

void PrinterCore::ResetAll() {
  for (auto &l : LiveLinks()) l->Reset();
}

}  // namespace rwsim
