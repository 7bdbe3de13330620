/*
 * Looks up and records the device path each USB printer name last opened. A lookup reads the
 * settings file and scans its parsed entries for the name. A record rewrites the file through
 * UpdateSettingsFile with the name's entry moved to the end and the oldest trimmed. Every failure
 * only prints a diagnostic line.
 */
#include "sdk/usb_path_cache.h"

#include "base/debug_channel.h"
#include "port/system_files.h"
#include "sdk/usb_path_cache_text.h"

namespace rw {
namespace {

constexpr size_t kReadLimit = 256 * 1024;  // a file larger than any cache is read this far
constexpr size_t kEntryLimit = 256;        // the oldest names go first

}  // namespace

std::optional<std::string> CachedUsbPath(const std::string &name) {
  const SettingsText settings = ReadSettingsFile(kReadLimit);
  if (!settings.why.empty()) {
    DebugPrint("usb: %s not read: %s\n", settings.where.c_str(), settings.why.c_str());
    return std::nullopt;
  }
  for (auto &[n, path] : ParseUsbPathText(settings.text))
    if (n == name) return path;
  return std::nullopt;
}

void RememberUsbPath(const std::string &name, const std::string &path) {
  if (!UsbPathEntryFits(name, path)) {
    DebugPrint("usb: %s not remembered: longer than a settings line\n", name.c_str());
    return;
  }
  auto remember = [&](const std::string &text) {
    UsbPathEntries entries = ParseUsbPathText(text);
    SetUsbPathEntry(entries, name, path);
    while (entries.size() > kEntryLimit) entries.erase(entries.begin());
    return FormatUsbPathText(entries);
  };
  std::string where, why;
  if (!UpdateSettingsFile(kReadLimit, remember, &where, &why))
    DebugPrint("usb: %s not written: %s\n", where.c_str(), why.c_str());
}

}  // namespace rw
