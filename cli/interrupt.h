// Ctrl-C (SIGINT) and SIGTERM during long work: the handler, on whichever
// thread takes the signal, only raises a flag that the library's cancel
// checks read, so the work ends cleanly.
#pragma once

namespace rwcli {

// Installs the handler; the returned flag turns nonzero on a signal.
int *CatchInterrupts();

}  // namespace rwcli
