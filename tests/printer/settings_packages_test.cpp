// Hardware and Wi-Fi setting packages.
#include <string>

#include "printer/settings_packages.h"
#include "receipt_test_support.h"

namespace rw::test {
namespace {

TEST(SettingsPackages, PrintSpeedPackage) {
  // Only the speed slot is set. Its low byte goes at offset 24 and again as the last byte, which
  // is the XOR of bytes 11 to 29 and so equals that one byte. With 0x1A7, the bits above the low
  // byte are dropped.
  ExpectCommands({
      {"speed 5", [](JX_HANDLE h) { return JX_Settings_Hardware_SetPrintSpeed(h, 5); },
       {"1F 53 00 00 01 00 00 00 00 00 13 00 00 00 00 00 00 00 00 00 00 00 00 00 05 00 00 00 00 00 05"}},
      {"speed low byte", [](JX_HANDLE h) { return JX_Settings_Hardware_SetPrintSpeed(h, 0x1A7); },
       {"1F 53 00 00 01 00 00 00 00 00 13 00 00 00 00 00 00 00 00 00 00 00 00 00 A7 00 00 00 00 00 A7"}},
  });
}

// Every slot encoding of the package, beyond the one slot the exported
// function fills.
TEST(SettingsPackages, HardwarePackageSlotLayout) {
  // A slot counts only when its present flag is set; the lambda sets the flag and the value
  // together.
  HardwareSettings s;
  auto set = [&s](int slot, int32_t v) {
    s.present[slot] = true;
    s.value[slot] = v;
  };
  set(0, 0x101);
  set(2, 100);      // sent divided by 8
  set(3, 0x1234);   // big-endian
  set(4, 0xABCD);
  set(7, 1);
  s.slot7b = 2;
  s.slot7c = 0x1003;  // only 12 bits
  set(10, 2);
  set(13, 9);
  // Worked: slot 2 gives 100 / 8 = 12, byte 0C at offset 13; slot 0 keeps only its low byte 01;
  // the last byte 03 is the XOR of bytes 11 to 29.
  const auto p = BuildHardwareSettingsPackage(s);
  EXPECT_EQ(HexOf(p.data(), p.size()),
            "1F 53 00 00 24 9D 00 00 00 00 13 01 00 0C 12 34 AB CD 00 00 02 00 20 03 00 00 66 00 00 09 03");

  HardwareSettings slot10;
  slot10.present[10] = true;
  // Slot 10 maps values to fixed bytes rather than sending them: 1, 2 and 3 each get their own
  // byte, while 4 and -1 give 0. With only slot 10 set, the checksum at 30 equals byte 26.
  for (auto [value, byte] : {std::pair{1, 0x68}, {2, 0x66}, {3, 0x72}, {4, 0x00}, {-1, 0x00}}) {
    slot10.value[10] = value;
    const auto q = BuildHardwareSettingsPackage(slot10);
    EXPECT_EQ(q[26], byte) << value;
    EXPECT_EQ(q[30], byte) << value;
  }

  HardwareSettings slot7;
  slot7.present[7] = true;
  slot7.value[7] = 0xFF;
  slot7.slot7b = -1;
  slot7.slot7c = -1;
  // With every bit of the three slot-7 values set, the four bytes from offset 20 show exactly
  // which bits those values cover.
  const auto r = BuildHardwareSettingsPackage(slot7);
  EXPECT_EQ(HexOf(r.data() + 20, 4), "FE FF FF FF");  // bit 24 belongs to no value
}

// Values given for absent slots must not leak into the package.
TEST(SettingsPackages, AbsentSlotsGoOutAsZero) {
  HardwareSettings s;
  // Every value is 77 but no present flag is set. Apart from the fixed 1F 53 start and byte 10,
  // every byte must stay 0, checksum included.
  s.value.fill(77);
  s.slot7b = s.slot7c = 77;
  const auto p = BuildHardwareSettingsPackage(s);
  for (size_t i = 2; i < p.size(); ++i) {
    if (i != 10) {
      EXPECT_EQ(p[i], 0) << i;
    }
  }
}

TEST(SettingsPackages, WiFiPackages) {
  // The two-byte length after 1F 28 0F is little-endian and counts what follows it: 9 bytes for
  // the open network, 11 with a two-byte passphrase.
  ExpectCommands({
      {"open network", [](JX_HANDLE h) { return JX_Settings_WiFi_SetWiFiSSIDAndPassword(h, "AB", ""); },
       {"1F 28 0F 09 00 1F 77 02 41 42 00 00 00 69"}},
      {"with passphrase", [](JX_HANDLE h) { return JX_Settings_WiFi_SetWiFiSSIDAndPassword(h, "AB", "CD"); },
       {"1F 28 0F 0B 00 1F 77 02 41 42 03 01 02 43 44 6E"}},
  });
}

TEST(SettingsPackages, WiFiCredentialsUpToTheLimits) {
  const std::string ssid(255, 'S'), pass(39, 'P');
  MemoryHandle mem;
  ASSERT_EQ(JX_Settings_WiFi_SetWiFiSSIDAndPassword(mem.get(), ssid.c_str(), pass.c_str()), 1);
  // 255 and 39 are the largest lengths accepted together: 5 leading bytes plus 301 counted make
  // 306.
  ASSERT_EQ(mem.Length(), 306);
  const uint8_t *p = JX_Port_GetMemoryBufferDataPointer(mem.get());
  EXPECT_EQ(HexOf(p, 8), "1F 28 0F 2D 01 1F 77 FF");  // 301 = inner 300 + 1
  // Right after the 255 SSID bytes comes the passphrase part, ending in its length 0x27 = 39.
  EXPECT_EQ(HexOf(p + 5 + 3 + 255, 3), "03 01 27");
}

TEST(SettingsPackages, WiFiRefusesWhatThePackageCannotCarry) {
  // Static so the capture-less lambdas below can reach them.
  static const std::string s256(256, 'S'), s255(255, 'S'), p40(40, 'P'), p256(256, 'P'), s200(200, 'S'),
      p95(95, 'P');
  // 255 + 39 = 294 fits above, but 255 + 40 and 200 + 95 both make 295 and are refused, so the sum
  // is limited as well as each length.
  ExpectRefused({
      {"ssid 256", [](JX_HANDLE h) { return JX_Settings_WiFi_SetWiFiSSIDAndPassword(h, s256.c_str(), ""); }, {}},
      {"passphrase 256", [](JX_HANDLE h) { return JX_Settings_WiFi_SetWiFiSSIDAndPassword(h, "AB", p256.c_str()); }, {}},
      {"together 295", [](JX_HANDLE h) { return JX_Settings_WiFi_SetWiFiSSIDAndPassword(h, s255.c_str(), p40.c_str()); }, {}},
      {"together 295 again", [](JX_HANDLE h) { return JX_Settings_WiFi_SetWiFiSSIDAndPassword(h, s200.c_str(), p95.c_str()); }, {}},
      {"null ssid", [](JX_HANDLE h) { return JX_Settings_WiFi_SetWiFiSSIDAndPassword(h, nullptr, "pw"); }, {}},
      {"null passphrase", [](JX_HANDLE h) { return JX_Settings_WiFi_SetWiFiSSIDAndPassword(h, "AB", nullptr); }, {}},
  });
}

TEST(SettingsPackages, RefuseDeadHandlesAndClosedPorts) {
  ExpectDeadHandlesRefused({
      {"speed", [](JX_HANDLE h) { return JX_Settings_Hardware_SetPrintSpeed(h, 5); }, {}},
      {"wifi", [](JX_HANDLE h) { return JX_Settings_WiFi_SetWiFiSSIDAndPassword(h, "AB", "CD"); }, {}},
  });
}

// The caller's write time-out is for receipt and label commands; packages
// keep their own fixed one. A write is given what is left of its time-out.
TEST(SettingsPackages, KeepTheirOwnWriteTimeout) {
  // A failWrite of -1 never matches a write number, so every write is taken and only the time-outs
  // matter.
  FlakyHandle port(-1);
  const auto last = [&] { return port.Timeouts().back(); };
  ASSERT_EQ(JX_Pos_ResetPrinter(port.get()), 1);
  EXPECT_GT(last(), 3590000u) << "an hour after open";
  // From here the receipt and label commands get about 5 s, while the settings package below still
  // gets about 10 s.
  ASSERT_EQ(JX_Port_SetDefaultWriteTimeout(port.get(), 5000), 1);
  ASSERT_EQ(JX_Pos_ResetPrinter(port.get()), 1);
  EXPECT_TRUE(last() <= 5000u && last() > 4000u) << last();
  ASSERT_EQ(JX_Label_FeedLabel(port.get()), 1);
  EXPECT_TRUE(last() <= 5000u && last() > 4000u) << last();
  ASSERT_EQ(JX_Settings_Hardware_SetPrintSpeed(port.get(), 5), 1);
  EXPECT_TRUE(last() <= 10000u && last() > 9000u) << last();
}

}  // namespace
}  // namespace rw::test
