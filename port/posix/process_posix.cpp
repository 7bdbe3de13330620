// The process on Linux, and the library's end: a destructor function runs
// when the library is unloaded and when the process exits.
#include <unistd.h>

#include "port/library_threads.h"
#include "port/process.h"

namespace rw {
namespace {

// In the same object as ProcessId, which the thread tracking uses, so that
// static links that take the tracking take this too.
__attribute__((destructor)) void EndLibrary() { DrainLibraryThreads(/*joinFinished=*/true, /*threadsGone=*/false); }

}  // namespace

long ProcessId() noexcept { return static_cast<long>(::getpid()); }

}  // namespace rw
