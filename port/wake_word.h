// A word threads sleep on until another thread changes it: the cheapest
// way for a waiter to give its core back while it waits for a reply that
// may come within microseconds.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace rw {

// Sleeps while `word` still holds `seen`, until `until` at the latest.
// False when it returned because that time came; true on a change, a wake
// or a signal (callers re-check what they wait for).
bool WaitWhileUnchanged(std::atomic<uint32_t> &word, uint32_t seen, std::chrono::steady_clock::time_point until);
// Wakes every thread sleeping on `word`.
void WakeAllWaiting(std::atomic<uint32_t> &word);

}  // namespace rw
