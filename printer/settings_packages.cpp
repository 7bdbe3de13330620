// The layouts of the settings packages.
#include "printer/argument_reasons.h"
#include "printer/settings_packages.h"

#include <cstring>

#include "printer/pos_command.h"
#include "rollwise.h"

namespace rw {

// Fills a fixed 31-byte layout. It holds a two-byte header, a 32-bit big-endian presence mask with
// bit k for slot k, a length byte of 0x13 (19) covering bytes 11..29, the slot values, and a
// closing XOR of those 19 bytes.
std::array<uint8_t, kHardwarePackageLength> BuildHardwareSettingsPackage(const HardwareSettings &s) {
  // Absent slots have their value fields zeroed, so they go out as 00 and
  // the printer tells them apart by the presence mask alone.
  auto v = [&s](int slot) { return s.present[slot] ? s.value[slot] : 0; };
  uint32_t mask = 0;
  for (int k = 0; k < HardwareSettings::kSlots; ++k)
    if (s.present[k]) mask |= 1u << k;
  const bool slot7 = s.present[7];
  // Packs three fields into 32 bits: value[7]'s low 7 bits in bits 25..31, slot7b's low 12 bits in
  // bits 12..23, and slot7c's low 12 bits in bits 0..11. Bit 24 stays zero. For example, 1, 2 and
  // 3 give 0x02002003.
  const uint32_t packed7 = slot7 ? (static_cast<uint32_t>(s.value[7] & 0x7F) << 25) |
                                       (static_cast<uint32_t>(s.slot7b & 0xFFF) << 12) |
                                       static_cast<uint32_t>(s.slot7c & 0xFFF)
                                 : 0;
  uint8_t slot10 = 0;
  // Slot 10 is sent as a code from this table, not as its value. Any other value, or an absent
  // slot, sends 00.
  switch (v(10)) {
    case 1: slot10 = 0x68; break;
    case 2: slot10 = 0x66; break;
    case 3: slot10 = 0x72; break;
    default: slot10 = 0x00; break;
  }

  std::array<uint8_t, kHardwarePackageLength> p = {
      0x1F, 0x53,                                                     // 0: US S
      0x00, 0x00, 0x00, 0x00,                                         // 2: presence mask, below
      0x00, 0x00, 0x00, 0x00,                                         // 6
      0x13,                                                           // 10: slot block length
      Low8(v(0)),                                                     // 11
      Low8(v(1)),                                                     // 12
      Low8(v(2) / 8),                                                 // 13
      High8(v(3)), Low8(v(3)),                                        // 14: big-endian
      High8(v(4)), Low8(v(4)),                                        // 16: big-endian
      Low8(v(5)),                                                     // 18
      Low8(v(6)),                                                     // 19
      0x00, 0x00, 0x00, 0x00,                                         // 20: slot 7, below
      Low8(v(8)),                                                     // 24: print speed
      Low8(v(9)),                                                     // 25
      slot10,                                                         // 26
      Low8(v(11)),                                                    // 27
      Low8(v(12)),                                                    // 28
      Low8(v(13)),                                                    // 29
      0x00,                                                           // 30: XOR of 11..29
  };
  PutBe32(&p[2], mask);
  PutBe32(&p[20], packed7);
  // p[30] starts at 0, so XORing each of bytes 11..29 into it leaves their checksum. This runs
  // after the PutBe32 at byte 20, so the checksum covers the packed slot 7 bytes.
  for (size_t i = 11; i <= 29; ++i) p[30] ^= p[i];
  return p;
}

// Both limits are checked before anything is built. The reason names the field that is too long,
// the SSID when both are, and the result is empty.
std::optional<std::vector<uint8_t>> BuildWiFiPackage(std::string_view ssid, std::string_view passphrase) {
  if (ssid.size() > kMaxWiFiFieldLength || passphrase.size() > kMaxWiFiFieldLength) {
    InvalidArgument("the %s is longer than the limit of %zu bytes",
                    ssid.size() > kMaxWiFiFieldLength ? "SSID" : "passphrase", kMaxWiFiFieldLength);
    return std::nullopt;
  }
  if (ssid.size() + passphrase.size() > kMaxWiFiCredentialsLength) {
    InvalidArgument("SSID and passphrase are %zu bytes together, over the limit of %zu",
                    ssid.size() + passphrase.size(), kMaxWiFiCredentialsLength);
    return std::nullopt;
  }

  // Inner command: US w len ssid, then 03 01 len passphrase, or 00 00 00
  // for an open network.
  CommandBytes inner(6 + ssid.size() + passphrase.size());
  // Byte keeps only the low 8 bits, which hold the whole length because each was checked to be at
  // most 255.
  inner.Put({0x1F, 0x77}).Byte(static_cast<int>(ssid.size())).Data(ssid.data(), ssid.size());
  if (passphrase.empty())
    inner.Put({0x00, 0x00, 0x00});
  else
    inner.Put({0x03, 0x01}).Byte(static_cast<int>(passphrase.size())).Data(passphrase.data(), passphrase.size());

  // Frame: US ( 0F nL nH inner X, n = inner length + 1, X = XOR of inner.
  uint8_t x = 0;
  for (uint8_t b : inner.View()) x ^= b;
  // n counts the inner command plus the trailing XOR byte. For example, SSID "ab" with no
  // passphrase gives inner 1F 77 02 'a' 'b' 00 00 00, which is 8 bytes, so n = 9, sent as 09 00.
  const int n = static_cast<int>(inner.Size()) + 1;
  std::vector<uint8_t> package;
  package.reserve(inner.Size() + 6);
  package.insert(package.end(), {0x1F, 0x28, 0x0F, Low8(n), High8(n)});
  package.insert(package.end(), inner.View().begin(), inner.View().end());
  package.push_back(x);
  return package;
}

}  // namespace rw
