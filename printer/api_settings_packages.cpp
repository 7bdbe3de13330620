// The two exported functions that send settings packages through the
// handle's port, with their own fixed 10 s write time-out.
#include <cstring>

#include "printer/argument_reasons.h"
#include "printer/pos_command.h"
#include "printer/settings_packages.h"
#include "rollwise.h"

using namespace rw;

int JX_Settings_Hardware_SetPrintSpeed(JX_HANDLE handle, int speed) {
  return WithHandle(handle, 0, [&](Handle &h) {
    HardwareSettings s;
    s.present[8] = true;
    s.value[8] = speed;
    const auto package = BuildHardwareSettingsPackage(s);
    return WritePackage(h, package) ? 1 : 0;
  });
}

// The credentials are the caller's: they are sent as the package requires
// and kept nowhere.
int JX_Settings_WiFi_SetWiFiSSIDAndPassword(JX_HANDLE handle, const char *ssid, const char *passphrase) {
  if (ssid == nullptr) return NullArgument("ssid");
  if (passphrase == nullptr) return NullArgument("passphrase");
  return WithHandle(handle, 0, [&](Handle &h) {
    // Bounded scans: a string past the limits is refused without reading
    // further than one byte beyond what any package could carry.
    const size_t ns = strnlen(ssid, kMaxWiFiFieldLength + 1);
    const size_t np = strnlen(passphrase, kMaxWiFiFieldLength + 1);
    const auto package = BuildWiFiPackage({ssid, ns}, {passphrase, np});
    if (!package) return 0;
    return WritePackage(h, *package) ? 1 : 0;
  });
}
