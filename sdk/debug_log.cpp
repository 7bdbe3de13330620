/*
 * Keeps the process-wide debug log directory behind one mutex, so a thread setting it and one
 * reading it never see a half-written path.
 */
#include "sdk/debug_log.h"

#include <cstring>
#include <mutex>

namespace rw {
namespace {

constexpr size_t kDirectoryBytes = 4095;  // the setting's buffer less its terminator

std::mutex g_mutex;
bool g_enabled = false;
std::string g_directory;

}  // namespace

std::optional<std::string> DebugLogDirectory() {
  std::lock_guard lock(g_mutex);
  // Turning logging off keeps the old directory, but no read returns it until a new non-null
  // directory is set.
  if (!g_enabled) return std::nullopt;
  return g_directory;
}

void SetDebugLogDirectory(const char *directory) {
  std::lock_guard lock(g_mutex);
  if (directory == nullptr) {
    g_enabled = false;
    return;
  }
  // strnlen caps the copy, so a 5000-byte path keeps its first 4095 bytes.
  g_directory.assign(directory, strnlen(directory, kDirectoryBytes));
  g_enabled = true;
}

}  // namespace rw
