// The label command language: mode, paper motion, the label page, text,
// symbols and shapes. Numbers are little-endian; every command that carries
// text or data ends with one 00.
#include <cstring>

#include "port/text_encoding.h"
#include "printer/argument_reasons.h"
#include "printer/pos_command.h"
#include "rollwise.h"

using namespace rw;

namespace {

template <size_t N>
int SendFixed(void *token, const std::array<uint8_t, N> &bytes) {
  return SendCommand(token, bytes);
}

// 1A 54 01 x16 y16 p16 q16 text 00
int SendText(void *token, int x, int y, int p, int q, const void *text, size_t length) {
  // The fixed part is 12 bytes: three command bytes, four 16-bit numbers and the closing 00. It is
  // passed apart from the text length, and the lambda fills the buffer.
  return SendSizedCommand(token, 12, length, [&](CommandBytes &cmd) {
    cmd.Put({0x1A, 0x54, 0x01}).U16LE(x).U16LE(y).U16LE(p).U16LE(q).Data(text, length).Byte(0);
  });
}

// A null text is reported before conversion. A failed conversion gives 0 with nothing sent.
int SendConvertedText(void *token, int x, int y, int p, int q, const uint16_t *text, const char *encoding) {
  if (text == nullptr) return NullArgument("text");
  // Converts the UTF-16 text into the named encoding; the bytes sent are the converted ones, not
  // the caller's units.
  auto bytes = ConvertWideText(text, encoding);
  if (!bytes) return 0;
  return SendText(token, x, y, p, q, bytes->data(), bytes->size());
}

// 1A 30 00 x16 y16 k1 k2 k3 k4 text 00
int SendBarcode(void *token, int x, int y, int k1, int k2, int k3, int k4, const char *text) {
  // strlen stops at the first 00, so the text itself never holds the terminator that the command
  // appends.
  const size_t length = std::strlen(text);
  return SendSizedCommand(token, 12, length, [&](CommandBytes &cmd) {
    cmd.Put({0x1A, 0x30, 0x00}).U16LE(x).U16LE(y).Byte(k1).Byte(k2).Byte(k3).Byte(k4).Data(text, length).Byte(0);
  });
}

// 1A 31 00 q1 q2 x16 y16 q3 q4 data 00
int SendQRCode(void *token, int x, int y, int q1, int q2, int q3, int q4, const void *data, size_t length) {
  // The fixed part is 12 bytes: three command bytes, q1 and q2, two 16-bit coordinates, q3 and q4,
  // and the closing 00.
  return SendSizedCommand(token, 12, length, [&](CommandBytes &cmd) {
    cmd.Put({0x1A, 0x31, 0x00}).Byte(q1).Byte(q2).U16LE(x).U16LE(y).Byte(q3).Byte(q4).Data(data, length).Byte(0);
  });
}

// Two-corner shapes: x1 y1 x2 y2 as 16-bit numbers, cut to 16 bits.
CommandBytes &Corners(CommandBytes &cmd, int x1, int y1, int x2, int y2) {
  // Returns the same buffer so callers can keep chaining the bytes that follow the corners.
  return cmd.U16LE(x1).U16LE(y1).U16LE(x2).U16LE(y2);
}

}  // namespace

int JX_Label_EnableLabelMode(JX_HANDLE handle) {
  // The 01 00 after 4C is a one-byte parameter length; the final byte is 31 here and 00 in the
  // disable command below.
  return SendFixed(handle, std::array<uint8_t, 6>{0x1F, 0x28, 0x4C, 0x01, 0x00, 0x31});
}
int JX_Label_DisableLabelMode(JX_HANDLE handle) {
  return SendFixed(handle, std::array<uint8_t, 6>{0x1F, 0x28, 0x4C, 0x01, 0x00, 0x00});
}
int JX_Label_CalibrateLabel(JX_HANDLE handle) { return SendFixed(handle, std::array<uint8_t, 2>{0x1F, 0x63}); }
// The three 1A 0C commands differ only in their last byte: 30 here, 00 for the tear position and
// FF for going back.
int JX_Label_FeedLabel(JX_HANDLE handle) { return SendFixed(handle, std::array<uint8_t, 3>{0x1A, 0x0C, 0x30}); }
int JX_Label_FeedPaperToTearPosition(JX_HANDLE handle) {
  return SendFixed(handle, std::array<uint8_t, 3>{0x1A, 0x0C, 0x00});
}
int JX_Label_BackPaperToPrintPosition(JX_HANDLE handle) {
  return SendFixed(handle, std::array<uint8_t, 3>{0x1A, 0x0C, 0xFF});
}

// 1A 5B 01 x16 y16 w16 h16 r8
int JX_Label_PageBegin(JX_HANDLE handle, int x, int y, int width, int height, int rotation) {
  // 12 bytes: three command bytes, four 16-bit numbers and the rotation byte.
  CommandBytes cmd(12);
  cmd.Put({0x1A, 0x5B, 0x01}).U16LE(x).U16LE(y).U16LE(width).U16LE(height).Byte(rotation);
  return SendCommand(handle, cmd.View());
}

// 1A 4F 01 n
int JX_Label_PagePrint(JX_HANDLE handle, int copies) {
  // The copy count goes out as the single byte Low8 gives.
  return SendFixed(handle, std::array<uint8_t, 4>{0x1A, 0x4F, 0x01, Low8(copies)});
}

int JX_Label_DrawText(JX_HANDLE handle, int x, int y, int p, int q, const char *text) {
  if (text == nullptr) return NullArgument("text");
  return SendText(handle, x, y, p, q, text, std::strlen(text));
}

int JX_Label_DrawTextInBytes(JX_HANDLE handle, int x, int y, int p, int q, const void *data, int length) {
  // length is only converted to size_t after DataAndLengthValid has accepted the pair; a rejected
  // pair returns 0.
  if (!DataAndLengthValid(data, length)) return 0;
  return SendText(handle, x, y, p, q, data, static_cast<size_t>(length));
}

int JX_Label_DrawTextInUTF8(JX_HANDLE handle, int x, int y, int p, int q, const uint16_t *text) {
  // Each of these variants differs only in the target encoding name handed to the shared
  // conversion path.
  return SendConvertedText(handle, x, y, p, q, text, "UTF-8");
}
int JX_Label_DrawTextInGBK(JX_HANDLE handle, int x, int y, int p, int q, const uint16_t *text) {
  return SendConvertedText(handle, x, y, p, q, text, "GBK");
}
int JX_Label_DrawTextInBIG5(JX_HANDLE handle, int x, int y, int p, int q, const uint16_t *text) {
  return SendConvertedText(handle, x, y, p, q, text, "BIG5");
}
int JX_Label_DrawTextInShiftJIS(JX_HANDLE handle, int x, int y, int p, int q, const uint16_t *text) {
  return SendConvertedText(handle, x, y, p, q, text, "SHIFT-JIS");
}
int JX_Label_DrawTextInEUCKR(JX_HANDLE handle, int x, int y, int p, int q, const uint16_t *text) {
  return SendConvertedText(handle, x, y, p, q, text, "EUC-KR");
}

// The readable-text position is a receipt setting (GS H n); it goes out
// first, and its result does not count.
int JX_Label_DrawBarcode(JX_HANDLE handle, int x, int y, int k1, int readable_position, int k2, int k3, int k4,
                         const char *text) {
  if (text == nullptr) return NullArgument("text");
  // The GS H byte is written while the handle is held. The barcode is then sent by the raw handle,
  // and only its result is returned.
  return WithHandle(handle, 0, [&](Handle &h) {
    const std::array<uint8_t, 3> position = {0x1D, 0x48, Low8(readable_position)};
    // The write result is deliberately dropped, as the comment above the function states.
    WriteCommand(h, position);
    return SendBarcode(handle, x, y, k1, k2, k3, k4, text);
  });
}

int JX_Label_DrawBarcode_NoSetPosition(JX_HANDLE handle, int x, int y, int k1, int k2, int k3, int k4,
                                       const char *text) {
  if (text == nullptr) return NullArgument("text");
  // Same barcode command, without the receipt readable-text setting in front of it.
  return SendBarcode(handle, x, y, k1, k2, k3, k4, text);
}

int JX_Label_DrawQRCode(JX_HANDLE handle, int x, int y, int q1, int q2, int q3, int q4, const char *text) {
  if (text == nullptr) return NullArgument("text");
  return SendQRCode(handle, x, y, q1, q2, q3, q4, text, std::strlen(text));
}

int JX_Label_DrawQRCodeInBytes(JX_HANDLE handle, int x, int y, int q1, int q2, int q3, int q4, const void *data,
                               int length) {
  if (!DataAndLengthValid(data, length)) return 0;
  return SendQRCode(handle, x, y, q1, q2, q3, q4, data, static_cast<size_t>(length));
}

int JX_Label_DrawQRCodeInUTF8(JX_HANDLE handle, int x, int y, int q1, int q2, int q3, int q4, const uint16_t *text) {
  if (text == nullptr) return NullArgument("text");
  // The length sent is the converted UTF-8 byte count, not a strlen, so the converted bytes are
  // counted exactly.
  auto bytes = ConvertWideText(text, "UTF-8");
  if (!bytes) return 0;
  return SendQRCode(handle, x, y, q1, q2, q3, q4, bytes->data(), bytes->size());
}

// 1A 31 01 s1 s3 s2 x16 y16 s4 s5 text 00: the printer takes s3 before s2.
int JX_Label_DrawPDF417Code(JX_HANDLE handle, int x, int y, int s1, int s2, int s3, int s4, int s5,
                            const char *text) {
  if (text == nullptr) return NullArgument("text");
  const size_t length = std::strlen(text);
  // The fixed part is 13 bytes: three command bytes, s1 s3 s2, two 16-bit coordinates, s4 s5 and
  // the closing 00.
  return SendSizedCommand(handle, 13, length, [&](CommandBytes &cmd) {
    cmd.Put({0x1A, 0x31, 0x01}).Byte(s1).Byte(s3).Byte(s2).U16LE(x).U16LE(y).Byte(s4).Byte(s5);
    cmd.Data(text, length).Byte(0);
  });
}

// 1A 2A 00 x1 y1 x2 y2 c8
int JX_Label_DrawRect(JX_HANDLE handle, int x, int y, int width, int height, int colour) {
  CommandBytes cmd(12);
  // The far corner is computed with WrapAdd: for example, x 10 and width 100 give x2 110. The
  // command is 12 bytes: three command bytes, eight corner bytes and the colour.
  Corners(cmd.Put({0x1A, 0x2A, 0x00}), x, y, WrapAdd(x, width), WrapAdd(y, height)).Byte(colour);
  return SendCommand(handle, cmd.View());
}

// 1A 26 01 x1 y1 x2 y2 t16 c8
int JX_Label_DrawBox(JX_HANDLE handle, int x, int y, int width, int height, int thickness, int colour) {
  CommandBytes cmd(14);
  // 14 bytes: the rectangle layout plus a 16-bit thickness before the colour.
  Corners(cmd.Put({0x1A, 0x26, 0x01}), x, y, WrapAdd(x, width), WrapAdd(y, height)).U16LE(thickness).Byte(colour);
  return SendCommand(handle, cmd.View());
}

// 1A 5C 01 x1 y1 x2 y2 t16 c8
int JX_Label_DrawLine(JX_HANDLE handle, int x1, int y1, int x2, int y2, int thickness, int colour) {
  CommandBytes cmd(14);
  // A line takes both endpoints as given, with no width or height arithmetic.
  Corners(cmd.Put({0x1A, 0x5C, 0x01}), x1, y1, x2, y2).U16LE(thickness).Byte(colour);
  return SendCommand(handle, cmd.View());
}
