// The vendor commands introduced by 1F: framed functions (raster rows, JBIG
// blocks, page rectangles, label mode, speed, Wi-Fi), black-mark
// configuration, the hardware settings package, double QR codes and label
// calibration.
#include "base/byte_order.h"
#include "sim/render/interpreter.h"

namespace rwsim {
namespace {

// XOR of the n bytes from p, 0 when n is zero; the package commands below compare it with the
// check byte that follows the covered bytes.
uint8_t Xor(const uint8_t *p, size_t n) {
  uint8_t x = 0;
  for (size_t i = 0; i < n; ++i) x ^= p[i];
  return x;
}

const char *Bool(bool b) { return b ? "true" : "false"; }

}  // namespace

// The byte after 1F picks the command. The cases index fixed positions up to p[8] without
// comparing with n, so p must already hold the whole command.
void Interpreter::Vendor(const uint8_t *p, size_t n) {
  switch (p[1]) {
    case 0x28: VendorFrame(p, n); return;
    case 0x1B:
      // A 0x80 at p[3] selects the mode command; anything else is read as a search length. Both
      // need the 04 05 06 signature at p[4..6].
      if (p[3] == 0x80) {
        // Mode byte 0x44 means on and 0x66 off; any other value, or a wrong signature, is logged
        // as malformed instead of recorded.
        if (p[4] != 4 || p[5] != 5 || p[6] != 6 || (p[7] != 0x44 && p[7] != 0x66))
          Malformed(p, n, "malformed black mark mode command");
        else
          Record("black mark mode", std::string("\"on\":") + Bool(p[7] == 0x44));
      } else if (p[4] != 4 || p[5] != 5 || p[6] != 6) {
        Malformed(p, n, "malformed black mark search command");
      } else {
        // Little-endian: bytes 20 03 give 800 dots.
        Record("black mark search length", "\"dots\":" + std::to_string(rw::Le16(p + 7)));
      }
      return;
    case 0x53: HardwareSettings(p, n); return;
    case 0x51: DoubleQr(p, n); return;
    // Every other second byte is recorded as label calibration without reading further.
    default: Record("label calibration"); return;  // US c
  }
}

void Interpreter::VendorFrame(const uint8_t *p, size_t n) {
  // The frame is 1F 28 fn nL nH followed by the data, so the data length is n less those five
  // bytes. Each function below compares it with its own fixed size.
  const size_t data = n - 5;
  switch (p[2]) {
    case 0x50: RunLengthRow(p, n); return;
    case 0x4A: JbigBlock(p, n); return;
    case 0x52: PageRectangle(p, n); return;
    case 0x4C:
      // One data byte: 0x31 turns label mode on and 0 turns it off.
      if (data == 1 && (p[5] == 0x31 || p[5] == 0)) {
        Record("label mode", std::string("\"on\":") + Bool(p[5] == 0x31));
      } else if (data == 4 && p[5] == 0x53) {
        // Four data bytes: 53, b, a, check. Both offsets are signed, so FE reads as -2. The check
        // must equal 0x53 ^ b ^ a: b 02 and a FE need AF. A mismatch is still recorded, with
        // checkOk false.
        const auto tb = int8_t(p[6]), ta = int8_t(p[7]);
        Record("label position adjustment",
               "\"a\":" + std::to_string(ta) + ",\"b\":" + std::to_string(tb) +
                   ",\"checkOk\":" + Bool(uint8_t(0x53 ^ p[6] ^ p[7]) == p[8]));
      } else {
        Malformed(p, n, "unknown label mode function");
      }
      return;
    case 0x63: return;  // status push enable: the transport's business
    case 0x73:
      // Exactly two data bytes, little-endian.
      if (data != 2)
        Malformed(p, n, "print speed takes two bytes");
      else
        Record("print speed", "\"speed\":" + std::to_string(rw::Le16(p + 5)));
      return;
    case 0x0F: WifiSettings(p, n); return;
    // Unknown function bytes are reported as unsupported rather than malformed.
    default: Unsupported(p, n, "vendor function"); return;
  }
}

// Layout: a big-endian mask at p[2..5], the slot byte count at p[10], the slot bytes from p[11],
// then one XOR check byte over them. The check result is logged, and a mismatch is not refused.
void Interpreter::HardwareSettings(const uint8_t *p, size_t n) {
  const uint32_t mask = rw::Be32(p + 2);
  const size_t slots = p[10];
  const bool checkOk = Xor(p + 11, slots) == p[11 + slots];
  std::string fields = "\"mask\":" + std::to_string(mask) + ",\"checkOk\":" + Bool(checkOk);
  // Only a 19-byte slot block is decoded. Any other count still logs the mask and check, with
  // slots null.
  if (slots != 19) {
    Record("hardware settings", fields + ",\"slots\":null");
    return;
  }
  const uint8_t *s = p + 11;
  std::string values;
  // A slot is listed only when its mask bit is set: mask 0x5 lists slots 0 and 2.
  auto add = [&](int slot, long value) {
    if (!(mask & (1u << slot))) return;
    if (!values.empty()) values += ',';
    values += "\"" + std::to_string(slot) + "\":" + std::to_string(value);
  };
  add(0, s[0]);
  add(1, s[1]);
  // Slot 2 is stored in units of 8: a byte 0x30 (48) gives 384.
  add(2, s[2] * 8L);
  // Slots 3 and 4 take two bytes each and slot 7 four, so after slot 2 the byte offsets run ahead
  // of the slot numbers.
  add(3, rw::Be16(s + 3));
  add(4, rw::Be16(s + 5));
  add(5, s[7]);
  add(6, s[8]);
  add(7, rw::Be32(s + 9));
  add(8, s[13]);
  add(9, s[14]);
  // Slot 10 maps 0x68, 0x66 and 0x72 to 1, 2 and 3, and any other byte to 0.
  add(10, s[15] == 0x68 ? 1 : s[15] == 0x66 ? 2 : s[15] == 0x72 ? 3 : 0);
  add(11, s[16]);
  add(12, s[17]);
  add(13, s[18]);
  fields += ",\"slots\":{" + values + "}";
  // Slot 8's byte is repeated as printSpeed whenever its bit is set.
  if (mask & (1u << 8)) fields += ",\"printSpeed\":" + std::to_string(s[13]);
  Record("hardware settings", fields);
}

void Interpreter::WifiSettings(const uint8_t *p, size_t n) {
  // 1F 28 0F nL nH, inner command, XOR of the inner command.
  if (n < 6) {
    Malformed(p, n, "Wi-Fi package without its check byte");
    return;
  }
  const uint8_t *inner = p + 5;
  const size_t innerLength = n - 6;
  // The check is only reported. A package whose layout fails is malformed whatever the check says.
  const bool checkOk = Xor(inner, innerLength) == p[n - 1];
  // The inner command must start 1F 77 and carry an SSID that fits. With 10 inner bytes and an
  // SSID length of 8, 3 + 8 = 11 > 10, so the package is malformed.
  if (innerLength < 3 || inner[0] != 0x1F || inner[1] != 0x77 || size_t(3) + inner[2] > innerLength) {
    Malformed(p, n, "malformed Wi-Fi package");
    return;
  }
  const size_t ssidLength = inner[2];
  const size_t rest = 3 + ssidLength;
  // The passphrase travels in plain form; the log keeps only its length.
  int passphraseLength = -1;
  // After the SSID comes either 03 01 len with a passphrase that fits, or 00 00 00 for none.
  // Anything else leaves -1.
  if (rest + 3 <= innerLength && inner[rest] == 3 && inner[rest + 1] == 1 && rest + 3 + inner[rest + 2] <= innerLength)
    passphraseLength = inner[rest + 2];
  else if (rest + 3 <= innerLength && inner[rest] == 0 && inner[rest + 1] == 0 && inner[rest + 2] == 0)
    passphraseLength = 0;
  if (passphraseLength < 0) {
    Malformed(p, n, "malformed Wi-Fi package");
    return;
  }
  // The SSID goes through JsonString, so bytes that are not UTF-8 text come out escaped.
  Record("wifi", "\"ssid\":" + JsonString(std::string_view(reinterpret_cast<const char *>(inner + 3), ssidLength)) +
                     ",\"passphraseLength\":" + std::to_string(passphraseLength) + ",\"checkOk\":" + Bool(checkOk));
}

}  // namespace rwsim
