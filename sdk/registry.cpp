#include "sdk/registry.h"

#include <atomic>
#include <cstdint>
#include <mutex>

#include "port/library_threads.h"

namespace rw {
namespace {

// Slot state packs the occupant's generation (high 32 bits) and its
// reference count (low 32 bits), so pinning is one compare-and-swap on the
// slot alone and calls on different handles never contend.
struct alignas(64) Slot {
  std::atomic<uint64_t> state{0};
  std::atomic<Handle *> object{nullptr};
};

Slot g_slots[Registry::kEntries];
std::mutex g_registerMutex;  // serialises claiming and freeing slots

constexpr uint64_t kCountMask = 0xFFFFFFFFull;
constexpr unsigned kSlotBits = 8;

// Token layout: generation << 8 | (slot + 1); never 0.
void *MakeToken(int slot, uint32_t generation) {
  return reinterpret_cast<void *>((static_cast<uintptr_t>(generation) << kSlotBits) | static_cast<uintptr_t>(slot + 1));
}

bool ParseToken(void *token, int *slot, uint32_t *generation) {
  auto v = reinterpret_cast<uintptr_t>(token);
  uintptr_t s = v & ((1u << kSlotBits) - 1);
  if (s == 0 || s > static_cast<uintptr_t>(Registry::kEntries)) return false;
  uintptr_t g = v >> kSlotBits;
  if (g == 0 || g > 0xFFFFFFFFu) return false;
  *slot = static_cast<int>(s - 1);
  *generation = static_cast<uint32_t>(g);
  return true;
}

void Destroy(Handle *h) { delete h; }

// Moves the reference count of the token's slot by `delta` while the slot
// still holds that generation with references left: the slot, and the
// count before the change; null when the token names no live handle.
Slot *CountReference(void *token, int delta, uint64_t *before) {
  int slot;
  uint32_t generation;
  if (!ParseToken(token, &slot, &generation)) return nullptr;
  Slot &s = g_slots[slot];
  uint64_t st = s.state.load(std::memory_order_acquire);
  for (;;) {
    if ((st >> 32) != generation || (st & kCountMask) == 0) return nullptr;
    if (s.state.compare_exchange_weak(st, st + static_cast<uint64_t>(static_cast<int64_t>(delta)),
                                      std::memory_order_acq_rel))
      break;
  }
  *before = st & kCountMask;
  return &s;
}

}  // namespace

Registry &Registry::Instance() {
  static Registry registry;
  return registry;
}

void *Registry::Register(std::unique_ptr<Handle> &handle) {
  if (!handle) return nullptr;
  std::lock_guard lock(g_registerMutex);
  for (int i = 0; i < kEntries; ++i) {
    Slot &s = g_slots[i];
    uint64_t st = s.state.load(std::memory_order_acquire);
    if ((st & kCountMask) != 0 || s.object.load(std::memory_order_acquire) != nullptr) continue;
    uint32_t generation = static_cast<uint32_t>(st >> 32) + 1;
    if (generation == 0 || generation > (UINTPTR_MAX >> kSlotBits)) generation = 1;
    void *token = MakeToken(i, generation);
    handle->token = token;
    s.object.store(handle.release(), std::memory_order_release);
    s.state.store(static_cast<uint64_t>(generation) << 32 | 1, std::memory_order_release);
    return token;
  }
  return nullptr;
}

Handle *Registry::Acquire(void *token) {
  uint64_t before;
  Slot *s = CountReference(token, +1, &before);
  return s ? s->object.load(std::memory_order_acquire) : nullptr;
}

bool Registry::Release(void *token) {
  uint64_t before;
  Slot *s = CountReference(token, -1, &before);
  if (s == nullptr || before != 1) return false;

  // Last reference: nobody can pin this generation any more. The slot is
  // reused only once its object pointer is cleared.
  Handle *h = s->object.load(std::memory_order_acquire);
  if (h && h->OnPortThread()) {
    // Destruction waits for the port's own threads; never do it on one.
    // Should no thread start, the handle is left standing rather than
    // waiting for the thread that is doing the waiting.
    StartLibraryThread([h] { Destroy(h); });
  } else {
    Destroy(h);
  }
  std::lock_guard lock(g_registerMutex);
  s->object.store(nullptr, std::memory_order_release);
  return true;
}

void DropOpenReference(Handle &handle) {
  if (!handle.openReferenceDropped.exchange(true)) Registry::Instance().Release(handle.token);
}

}  // namespace rw
