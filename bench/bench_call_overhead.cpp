// Cost of one exported call through the handle frame, and heap per open
// memory-buffer handle.
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "rollwise.h"

namespace {

constexpr int kCapacity = 16 << 20;
constexpr int kChunk = 16;

// Writes 16-byte chunks for `seconds`, clearing the buffer when full.
double WriteRate(JX_HANDLE h, double seconds) {
  // Each call writes kChunk bytes from this table; only the first eight entries are set and the
  // rest are zero.
  static const unsigned char data[kChunk] = {0x1B, 0x40, 'h', 'e', 'l', 'l', 'o', 0x0A};
  using clock = std::chrono::steady_clock;
  const auto end = clock::now() + std::chrono::duration<double>(seconds);
  long calls = 0;
  auto start = clock::now();
  // The clock is read only once per 100000 calls so that reading it adds little to the per-call
  // cost; a run can go over `seconds` by up to one batch, and the rate divides by the time
  // actually taken.
  while (clock::now() < end) {
    for (int i = 0; i < 100000; ++i) {
      // A write comes up short once the buffer is full (16 MiB / 16 B = 1048576 writes). That call
      // still counts toward the rate.
      if (JX_Port_Write(h, data, kChunk, 1000) != kChunk) {
        JX_Port_ClearMemoryBufferData(h);
      }
    }
    calls += 100000;
  }
  return calls / std::chrono::duration<double>(clock::now() - start).count();
}

}  // namespace

int main() {
  JX_HANDLE a = JX_Port_OpenMemoryBuffer(kCapacity), b = JX_Port_OpenMemoryBuffer(kCapacity);
  WriteRate(a, 0.3);  // warm up
  double one = WriteRate(a, 2.0);

  std::atomic<double> rateA{0}, rateB{0};
  // Each thread writes to its own handle, so the two-thread figure shows how calls scale when no
  // buffer is shared.
  std::thread ta([&] { rateA = WriteRate(a, 2.0); });
  std::thread tb([&] { rateB = WriteRate(b, 2.0); });
  ta.join();
  tb.join();
  double two = rateA + rateB;
  std::printf("JX_Port_Write 16 B into a memory buffer, one thread: %.2e calls/s (target >= 1e7)\n", one);
  std::printf("two threads on two handles: %.2e calls/s = %.2fx one thread (target >= 1.5x)\n", two, two / one);
  JX_Port_Close(a);
  JX_Port_Close(b);

  constexpr int kHandles = 50;
  // uordblks is the allocator's count of bytes in use. Its growth over 50 handles of capacity 1 is
  // divided by 50 to give the heap cost of each handle.
  size_t before = mallinfo2().uordblks;
  std::vector<JX_HANDLE> hs;
  for (int i = 0; i < kHandles; ++i) hs.push_back(JX_Port_OpenMemoryBuffer(1));
  size_t after = mallinfo2().uordblks;
  std::printf("heap per open memory-buffer handle (capacity 1): %.1f KiB (target <= 128 KiB)\n",
              (after - before) / 1024.0 / kHandles);
  for (JX_HANDLE h : hs) JX_Port_Close(h);
  // The exit status is 0 only when all three targets are met; for example, one = 1.2e7 and two =
  // 2.0e7 gives 1.67x, which passes the 1.5x check.
  bool ok = one >= 1e7 && two / one >= 1.5 && (after - before) / kHandles <= 128 * 1024;
  return ok ? 0 : 1;
}
