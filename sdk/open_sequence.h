// How every open builds a handle: open the chosen port, register the handle,
// attach the received and written handlers (and run the status push
// handshake when asked), and for the exported port opens give it the
// automatic close and the open notification.
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "sdk/handle.h"

namespace rw {

struct OpenRequest {
  int kind = 0;
  int statusPushMode = 0;
  // The exported JX_Port_Open* functions (not the memory buffer or hex
  // generator): the handle ends by itself when its port closes, from the
  // moment the port opened, and the open is announced by FinishPortOpen.
  bool announced = false;
  // Creates and opens the port in the handle (and fills its parameters);
  // false when the device could not be opened.
  std::function<bool(Handle &)> openPort = {};
  // Settings applied after a successful open, before registration.
  std::function<void(Handle &)> afterOpen = {};
};

// Returns the caller's token, or null; on failure nothing stays registered
// and the port is closed.
void *RunOpenSequence(const OpenRequest &request);

// The tail of the announced opens: the open notification with the name
// given to the open, in every case. The open-failed event's callbacks find
// the open's failure reason as their thread's own.
void *FinishPortOpen(void *token, const char *name);

// Records why an open without a name fails (`what` names the argument,
// "the printer address"); returns null.
void *RefuseUnnamedOpen(const char *what, const char *name);

// An exported port open: `open()` runs only for a name that is given and
// not empty, and the open is announced whatever came of it. `what` names
// the name's argument in the failure reason.
template <class Open>
void *AnnouncedOpen(const char *what, const char *name, Open &&open) {
  const bool named = name != nullptr && *name != '\0';
  return FinishPortOpen(named ? open() : RefuseUnnamedOpen(what, name), name);
}
template <class Open>
void *AnnouncedOpen(const char *name, Open &&open) {
  return AnnouncedOpen("the port name", name, std::forward<Open>(open));
}

}  // namespace rw
