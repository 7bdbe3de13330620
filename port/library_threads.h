// Every thread the library starts (port workers and closers, the handle
// layer's notification and automatic-close threads) runs through here, so
// that the library can wait for them before it is unloaded or the process
// ends: none of them may run library code or touch library state after
// that.
#pragma once

#include <functional>

namespace rw {

// Runs `fn` on a new thread that the library keeps track of until `fn`
// returns. False when no thread could be started (fn did not run).
bool StartLibraryThread(std::function<void()> fn);

// True once the library is being unloaded or the process ends: threads
// that would otherwise run on (port workers) stop.
bool LibraryEnding();

// Called by the platform when the library is unloaded or the process ends:
// stops the library's threads, waits a little for them and takes back
// those that finished. Where the system forbids waiting for a thread's exit
// at that point (Windows, inside DllMain), `joinFinished` is false and
// finished threads are let go without a join; `threadsGone` says the
// system already ended every other thread (a Windows process exit), so
// there is nothing to wait for.
void DrainLibraryThreads(bool joinFinished, bool threadsGone);

}  // namespace rw
