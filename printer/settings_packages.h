// Vendor configuration packages: the hardware settings package (up to
// fourteen settings in one 31-byte package) and the Wi-Fi credentials
// package.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace rw {

// Slots 0..13; a slot is sent only when present. Slot 7 carries three
// values: value[7], slot7b and slot7c. Slot 8 is the print speed.
struct HardwareSettings {
  static constexpr int kSlots = 14;
  std::array<bool, kSlots> present{};
  std::array<int32_t, kSlots> value{};
  int32_t slot7b = 0, slot7c = 0;
};

constexpr size_t kHardwarePackageLength = 31;
std::array<uint8_t, kHardwarePackageLength> BuildHardwareSettingsPackage(const HardwareSettings &settings);

// Both length fields are one byte and the inner command has a fixed
// 300-byte budget, so the SSID and passphrase are each at most 255 bytes and
// together at most 294.
constexpr size_t kMaxWiFiFieldLength = 255;
constexpr size_t kMaxWiFiCredentialsLength = 294;
// The framed package, or nothing when the credentials exceed the limits.
std::optional<std::vector<uint8_t>> BuildWiFiPackage(std::string_view ssid, std::string_view passphrase);

}  // namespace rw
