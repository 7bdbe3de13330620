// The text of rollwise.ini as the USB path cache reads and writes it:
// section [Port], one "name=path" line per entry with both sides
// percent-encoded (the INI reader takes ':' and '=' apart, and names such
// as VID:0x0483,PID:0x5720 have them). Reading is bounded and forgiving:
// lines it cannot decode, other sections and anything after a NUL byte are
// skipped; a name given twice keeps its last path.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rw {

using UsbPathEntries = std::vector<std::pair<std::string, std::string>>;

// Adds or replaces a name's entry, which becomes the newest.
void SetUsbPathEntry(UsbPathEntries &entries, std::string name, std::string path);

// The entries of a file's text, oldest first.
UsbPathEntries ParseUsbPathText(std::string_view text);
// The file's text; entries whose line the reader could not take back whole
// are left out.
std::string FormatUsbPathText(const UsbPathEntries &entries);
// Whether an entry's line is short enough for the INI reader.
bool UsbPathEntryFits(const std::string &name, const std::string &path);

}  // namespace rw
