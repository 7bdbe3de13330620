#include "sim/render/print_engine.h"

#include <algorithm>

#include "sim/render/interpreter.h"
#include "sim/render/render_limits.h"

namespace rwsim {
namespace {
// How much more than a command's known need is taken into the pending
// buffer at once, so that commands whose end is found by scanning (text up
// to a 00) are not rescanned byte by byte.
constexpr size_t kTopUp = 4096;
}  // namespace

PrintEngine::PrintEngine(EngineOptions options, std::function<void(const std::string &)> onJob)
    : interpreter_(std::make_unique<Interpreter>(std::move(options), std::move(onJob))) {}

PrintEngine::~PrintEngine() = default;

void PrintEngine::Drain(const uint8_t *data, size_t n, bool atEnd, size_t *used) {
  size_t at = 0;
  needed_ = 0;
  while (at < n) {
    const Interpreter::StepResult step = interpreter_->Step(data + at, n - at, atEnd);
    if (step.used == 0) {
      if (atEnd) {
        interpreter_->Truncated(data + at, n - at);
        at = n;
      } else {
        needed_ = step.need;
      }
      break;
    }
    at += step.used;
  }
  *used = at;
}

void PrintEngine::Feed(const uint8_t *data, size_t n) {
  if (!data) return;
  while (n > 0) {
    size_t used = 0;
    if (pending_.empty()) {
      Drain(data, n, false, &used);
      data += used;
      n -= used;
      // What is left is the start of one command, bounded by the limits the
      // interpreter enforces on every declared size.
      pending_.assign(reinterpret_cast<const char *>(data), n);
      return;
    }
    const size_t want = needed_ > pending_.size() ? needed_ - pending_.size() : 0;
    const size_t take = std::min(n, std::max(want, kTopUp));
    pending_.append(reinterpret_cast<const char *>(data), take);
    data += take;
    n -= take;
    Drain(reinterpret_cast<const uint8_t *>(pending_.data()), pending_.size(), false, &used);
    pending_.erase(0, used);
  }
}

void PrintEngine::Flush() {
  if (!pending_.empty()) {
    size_t used = 0;
    Drain(reinterpret_cast<const uint8_t *>(pending_.data()), pending_.size(), true, &used);
    pending_.clear();
  }
  needed_ = 0;
  interpreter_->Finish();
}

}  // namespace rwsim
