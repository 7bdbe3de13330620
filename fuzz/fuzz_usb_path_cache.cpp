// Any rollwise.ini text through the USB path cache's reader: what it reads
// is written back and read again unchanged, so a hostile file can never
// turn into a different cache on the next write.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "sdk/usb_path_cache_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string_view text(reinterpret_cast<const char *>(data), size);
  rw::UsbPathEntries read = rw::ParseUsbPathText(text);
  for (const auto &[name, path] : read)
    if (name.empty() || path.empty() || name.find('\0') != std::string::npos) std::abort();
  std::erase_if(read, [](const auto &e) { return !rw::UsbPathEntryFits(e.first, e.second); });
  if (rw::ParseUsbPathText(rw::FormatUsbPathText(read)) != read) std::abort();
  return 0;
}
