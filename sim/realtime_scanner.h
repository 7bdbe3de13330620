// Commands a printer acts on the moment they arrive, before any print data
// queued ahead of them: the real-time status requests (DLE EOT n), the
// buffer and error clears (DLE ENQ) and the status push enable command.
#pragma once

#include <cstdint>
#include <optional>

#include "codec/status_codec.h"

namespace rwsim {

class RealtimeScanner {
 public:
  struct Event {
    enum Kind { StatusRequest, ClearBuffer, ClearError, PushEnable } kind;
    int n = 0;                           // DLE EOT n
    rw::StatusPushChallenge challenge{};  // status push enable
  };
  // `atCommandStart`: the byte begins a command; a sequence only begins
  // there (a DLE inside a command's arguments is an argument).
  std::optional<Event> Feed(uint8_t byte, bool atCommandStart = true);
  bool Idle() const { return len_ == 0; }

 private:
  std::optional<Event> Restart(uint8_t byte, bool atCommandStart);
  uint8_t buf_[15] = {};
  int len_ = 0;
};

}  // namespace rwsim
