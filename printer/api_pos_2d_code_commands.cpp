// Two-dimensional symbols drawn by the receipt printer itself: QR codes by
// the vendor GS k 97 command or the ESC/POS GS ( k function set, two QR
// codes side by side (vendor US Q), and PDF417.
#include <cstring>

#include "printer/argument_reasons.h"
#include "printer/pos_command.h"
#include "rollwise.h"

using namespace rw;

namespace {

// GS ( k pL pH cn fn [parameters]: pL pH count the bytes after themselves.
void PutSymbolFunction(CommandBytes &cmd, uint8_t cn, uint8_t fn, std::initializer_list<uint8_t> params) {
  const int p = 2 + static_cast<int>(params.size());
  cmd.Put({0x1D, 0x28, 0x6B}).U16LE(p).Put({cn, fn}).Put(params);
}

// The symbol-store function, whose length field wraps for texts beyond
// 65532 bytes like every other 16-bit field.
void PutStoreData(CommandBytes &cmd, uint8_t cn, const char *text, size_t n) {
  cmd.Put({0x1D, 0x28, 0x6B}).U16LE(static_cast<int>((n + 3) & 0xFFFF)).Put({cn, 0x50, 0x30}).Data(text, n);
}

constexpr uint8_t kQr = 0x31, kPdf417 = 0x30;

}  // namespace

// GS k 97 version level nL nH d1..dn
int JX_Pos_PrintQRCode(JX_HANDLE handle, int version, int level, const char *text) {
  if (text == nullptr) return NullArgument("text");
  const size_t n = std::strlen(text);
  return SendSizedCommand(handle, 7, n, [&](CommandBytes &cmd) {
    cmd.Put({0x1D, 0x6B, 0x61}).Byte(version).Byte(level).U16LE(static_cast<int>(n & 0xFFFF)).Data(text, n);
  });
}

// Module size, error correction (level 1..4 = L, M, Q, H as 30h..33h), store
// the data, print it. No model is selected: the printer's default holds.
int JX_Pos_PrintQRCodeUseEpsonCmd(JX_HANDLE handle, int size, int level, const char *text) {
  if (text == nullptr) return NullArgument("text");
  const size_t n = std::strlen(text);
  return SendSizedCommand(handle, 32, n, [&](CommandBytes &cmd) {
    PutSymbolFunction(cmd, kQr, 0x43, {Low8(size)});                // 1D 28 6B 03 00 31 43 size
    PutSymbolFunction(cmd, kQr, 0x45, {Low8(WrapAdd(level, 47))});  // 1D 28 6B 03 00 31 45 e
    PutStoreData(cmd, kQr, text, n);                                // 1D 28 6B pL pH 31 50 30 text
    PutSymbolFunction(cmd, kQr, 0x51, {0x30});                      // 1D 28 6B 03 00 31 51 30
  });
}

int JX_Pos_PrintPDF417BarcodeUseEpsonCmd(JX_HANDLE handle, int columns, int rows, int module_width, int row_height,
                                         int error_level, int options, const char *text) {
  if (text == nullptr) return NullArgument("text");
  const size_t n = std::strlen(text);
  return SendSizedCommand(handle, 65, n, [&](CommandBytes &cmd) {
    PutSymbolFunction(cmd, kPdf417, 0x41, {Low8(columns)});                  // 1D 28 6B 03 00 30 41 columns
    PutSymbolFunction(cmd, kPdf417, 0x42, {Low8(rows)});                     // 1D 28 6B 03 00 30 42 rows
    PutSymbolFunction(cmd, kPdf417, 0x43, {Low8(module_width)});             // 1D 28 6B 03 00 30 43 width
    PutSymbolFunction(cmd, kPdf417, 0x44, {Low8(row_height)});               // 1D 28 6B 03 00 30 44 height
    PutSymbolFunction(cmd, kPdf417, 0x45, {0x30, Low8(WrapAdd(error_level, 48))});   // 1D 28 6B 04 00 30 45 30 level
    PutSymbolFunction(cmd, kPdf417, 0x46, {Low8(options)});                  // 1D 28 6B 03 00 30 46 options
    PutStoreData(cmd, kPdf417, text, n);                                     // 1D 28 6B pL pH 30 50 30 text
    PutSymbolFunction(cmd, kPdf417, 0x51, {0x30});                           // 1D 28 6B 03 00 30 51 30
  });
}

// US Q 2 size, then per code: x (big-endian), text length (big-endian), a,
// b, text. The a byte precedes b on the wire although it follows it in the
// argument list; the printer reads them in that order.
int JX_Pos_PrintDoubleQRCode(JX_HANDLE handle, int module_size, int first_x, int first_b, int first_a,
                             const char *first_text, int second_x, int second_b, int second_a,
                             const char *second_text) {
  if (first_text == nullptr) return NullArgument("first_text");
  if (second_text == nullptr) return NullArgument("second_text");
  const size_t n1 = std::strlen(first_text), n2 = std::strlen(second_text);
  if (n1 > kMaxCommandLength - 16) return CommandTooLong("first_text", n1, kMaxCommandLength - 16);
  return SendSizedCommand(handle, 16 + n1, n2, [&](CommandBytes &cmd) {
    cmd.Put({0x1F, 0x51, 0x02}).Byte(module_size);
    cmd.U16BE(first_x).U16BE(static_cast<int>(n1 & 0xFFFF)).Byte(first_a).Byte(first_b).Data(first_text, n1);
    cmd.U16BE(second_x).U16BE(static_cast<int>(n2 & 0xFFFF)).Byte(second_a).Byte(second_b).Data(second_text, n2);
  });
}
