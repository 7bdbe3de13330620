#include "base/debug_channel.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "base/last_error.h"
#include "base/never_destroyed.h"
#include "rollwise.h"

namespace rw {
namespace {

using Handler = void (*)(int level, const char *message, void *user);

// Calls to the handler are serialised under `mutex`, so that once
// rollwise_set_log_handler returns, the old handler is not running on any
// other thread and will not be called again. A handler may log or change
// the handler itself: the thread that holds the lock knows it (`inHandler`)
// and neither waits for itself nor calls the handler again.
struct HandlerSlot {
  std::mutex mutex;
  Handler fn = nullptr;
  void *user = nullptr;
  std::atomic<bool> set{false};
};

HandlerSlot &Slot() {
  static NeverDestroyed<HandlerSlot> slot;  // library threads may log while the process ends
  return slot.Get();
}

thread_local bool inHandler = false;

bool EnvironmentEnabled() {
  static const bool enabled = [] {
    const char *v = std::getenv("ROLLWISE_DEBUG");
    return v != nullptr && *v != '\0' && *v != '0';
  }();
  return enabled;
}

std::atomic<void (*)(const char *)> systemOutput{nullptr};

void ToStandardError(LogLevel, const char *line) {
  if (EnvironmentEnabled()) std::fputs(line, stderr);
}

// `line` may end in a line end, which handlers get without.
void Emit(LogLevel level, const char *line) {
  if (auto output = systemOutput.load(std::memory_order_acquire)) output(line);
  HandlerSlot &slot = Slot();
  if (!slot.set.load(std::memory_order_acquire) || inHandler) {
    ToStandardError(level, line);
    return;
  }
  char trimmed[1024];
  size_t n = std::strlen(line);
  while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) --n;
  if (n >= sizeof trimmed) n = sizeof trimmed - 1;
  std::memcpy(trimmed, line, n);
  trimmed[n] = '\0';
  std::lock_guard lock(slot.mutex);
  if (slot.fn == nullptr) {
    ToStandardError(level, line);
    return;
  }
  // The handler's own calls leave the reason of the call being logged alone.
  LastErrorKeeper keep;
  inHandler = true;
  slot.fn(static_cast<int>(level), trimmed, slot.user);
  inHandler = false;
}

void EmitFormatted(LogLevel level, const char *format, va_list args) {
  char line[1024];
  std::vsnprintf(line, sizeof line, format, args);
  Emit(level, line);
}

}  // namespace

bool DebugEnabled() {
  return EnvironmentEnabled() || Slot().set.load(std::memory_order_acquire) ||
         systemOutput.load(std::memory_order_relaxed) != nullptr;
}

void DebugLog(LogLevel level, const char *format, ...) {
  if (!DebugEnabled()) return;
  va_list args;
  va_start(args, format);
  EmitFormatted(level, format, args);
  va_end(args);
}

void DebugPrint(const char *format, ...) {
  if (!DebugEnabled()) return;
  va_list args;
  va_start(args, format);
  EmitFormatted(LogLevel::kDebug, format, args);
  va_end(args);
}

void DebugText(const char *text) {
  if (DebugEnabled() && text) Emit(LogLevel::kDebug, text);
}

void SetSystemDebugOutput(void (*output)(const char *line)) { systemOutput.store(output, std::memory_order_release); }

}  // namespace rw

void rollwise_set_log_handler(void (*handler)(int level, const char *message, void *user), void *user) {
  rw::HandlerSlot &slot = rw::Slot();
  auto assign = [&] {
    slot.fn = handler;
    slot.user = user;
    slot.set.store(handler != nullptr, std::memory_order_release);
  };
  if (rw::inHandler) {
    assign();  // this thread holds the lock already
    return;
  }
  std::lock_guard lock(slot.mutex);
  assign();
}
