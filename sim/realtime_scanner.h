// Commands a printer acts on the moment they arrive, before any print data
// queued ahead of them: the real-time status requests (DLE EOT n), the
// buffer and error clears (DLE ENQ) and the status push enable command.
#pragma once

#include <cstdint>
#include <optional>

#include "sdk/status_codec.h"

namespace rwsim {

class RealtimeScanner {
 public:
  struct Event {
    enum Kind { StatusRequest, ClearBuffer, ClearError, PushEnable } kind;
    int n = 0;                           // DLE EOT n
    rw::StatusPushChallenge challenge{};  // status push enable
  };
  std::optional<Event> Feed(uint8_t byte);
  // Between commands only DLE and US can start one.
  bool Idle() const { return len_ == 0; }
  static bool Starts(uint8_t byte) { return byte == 0x10 || byte == 0x1F; }

 private:
  std::optional<Event> Restart(uint8_t byte);
  uint8_t buf_[15] = {};
  int len_ = 0;
};

}  // namespace rwsim
