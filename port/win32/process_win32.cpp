// The process on Windows, and the library's life in it (DllMain): at load
// the debugger output joins the diagnostic channel; at unload the
// library's threads are stopped and waited for.
#include <windows.h>

#include "base/debug_channel.h"
#include "port/library_threads.h"
#include "port/process.h"

namespace rw {
namespace {

void ToDebugger(const char *line) { ::OutputDebugStringA(line); }

}  // namespace

long ProcessId() noexcept { return static_cast<long>(::GetCurrentProcessId()); }

}  // namespace rw

// At process exit (reserved not null) Windows has already ended every other
// thread, so there is nothing to wait for; at FreeLibrary the loader lock is
// held, and a thread cannot finish its exit while it is, so finished
// threads are let go rather than joined.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) rw::SetSystemDebugOutput(&rw::ToDebugger);
  if (reason == DLL_PROCESS_DETACH) {
    rw::SetSystemDebugOutput(nullptr);
    rw::DrainLibraryThreads(/*joinFinished=*/false, /*threadsGone=*/reserved != nullptr);
  }
  return TRUE;
}
