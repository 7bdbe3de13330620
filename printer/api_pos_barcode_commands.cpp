// One-dimensional barcodes drawn by the receipt printer (GS k) and the
// settings they are drawn with. Page mode sizes the barcodes it places from
// the settings recorded here.
#include <cstring>

#include "printer/argument_reasons.h"
#include "printer/code128_auto.h"
#include "printer/pos_command.h"
#include "rollwise.h"

using namespace rw;

int JX_Pos_SetBarcodeUnitWidth(JX_HANDLE handle, int width) {
  const std::array<uint8_t, 3> cmd = {0x1D, 0x77, Low8(width)};  // GS w n
  return SendCommandAndRecord(handle, cmd, {{LayoutField::kBarcodeUnitWidth, width}});
}

int JX_Pos_SetBarcodeHeight(JX_HANDLE handle, int height) {
  const std::array<uint8_t, 3> cmd = {0x1D, 0x68, Low8(height)};  // GS h n
  return SendCommandAndRecord(handle, cmd, {{LayoutField::kBarcodeHeight, height}});
}

int JX_Pos_SetBarcodeReadableTextPosition(JX_HANDLE handle, int position) {
  const std::array<uint8_t, 3> cmd = {0x1D, 0x48, Low8(position)};  // GS H n
  return SendCommandAndRecord(handle, cmd, {{LayoutField::kBarcodeTextPosition, position}});
}

int JX_Pos_SetBarcodeReadableTextFontType(JX_HANDLE handle, int font) {
  const std::array<uint8_t, 3> cmd = {0x1D, 0x66, Low8(font)};  // GS f n
  return SendCommandAndRecord(handle, cmd, {{LayoutField::kBarcodeTextFont, font}});
}

// GS k m n d1..dn. The length field is one byte: data beyond 255 bytes is
// still sent whole, behind a length that has wrapped.
int JX_Pos_PrintBarcode(JX_HANDLE handle, int type, const char *data) {
  if (data == nullptr) return NullArgument("data");
  const size_t n = std::strlen(data);
  return SendSizedCommand(handle, 4, n, [&](CommandBytes &cmd) {
    cmd.Put({0x1D, 0x6B}).Byte(type).Byte(static_cast<int>(n & 0xFF)).Data(data, n);
  });
}

int JX_Pos_PrintBarcode_Code128Auto(JX_HANDLE handle, const char *text) {
  if (text == nullptr) return NullArgument("text");
  return WithHandle(handle, 0, [&](Handle &h) {
    const std::vector<uint8_t> data = BuildCode128AutoData(text);
    if (data.size() > kMaxCommandLength - 4) return CommandTooLong("the barcode data", data.size(), kMaxCommandLength - 4);
    CommandBytes cmd(4 + data.size());
    cmd.Put({0x1D, 0x6B, 0x49}).Byte(static_cast<int>(data.size() & 0xFF)).Data(data.data(), data.size());  // GS k 73 n
    return WriteCommand(h, cmd.View()) ? 1 : 0;
  });
}
