// Receipt text. The byte variants pass the caller's bytes through; the wide
// variants convert UTF-16 to the encoding the printer is set to. None adds
// a line feed: the caller decides where lines end.
#include <cstring>
#include <optional>
#include <string>

#include "base/last_error.h"
#include "port/text_encoding.h"
#include "printer/argument_reasons.h"
#include "printer/pos_command.h"
#include "rollwise.h"

using namespace rw;

namespace {

// An empty text has nothing to send; it still fails on a closed port so
// that a caller printing into a dead connection hears about it.
int WriteText(Handle &h, const void *bytes, size_t length) {
  if (length == 0) {
    if (h.IsOpen()) return 1;
    SetLastError(ROLLWISE_E_CLOSED, "the port is closed");
    return 0;
  }
  if (length > kMaxCommandLength) return CommandTooLong("the text", length, kMaxCommandLength);
  return WriteCommand(h, {static_cast<const uint8_t *>(bytes), length}) ? 1 : 0;
}

int PrintConverted(void *handle, const uint16_t *text, const char *encoding) {
  if (text == nullptr) return NullArgument("text");
  return WithHandle(handle, 0, [&](Handle &h) {
    // A text that does not convert whole is not printed at all: half a
    // line is worse than none.
    std::optional<std::string> bytes = ConvertWideText(text, encoding);
    if (!bytes) return 0;
    return WriteText(h, bytes->data(), bytes->size());
  });
}

}  // namespace

int JX_Pos_PrintText(JX_HANDLE handle, const char *text) {
  if (text == nullptr) return NullArgument("text");
  return WithHandle(handle, 0, [&](Handle &h) { return WriteText(h, text, std::strlen(text)); });
}

int JX_Pos_PrintTextInBytes(JX_HANDLE handle, const void *bytes, int length) {
  if (bytes == nullptr) return NullArgument("bytes");
  if (length < 0) return NegativeArgument("length", length);
  return WithHandle(handle, 0, [&](Handle &h) { return WriteText(h, bytes, static_cast<size_t>(length)); });
}

int JX_Pos_PrintTextInUTF8(JX_HANDLE handle, const uint16_t *text) { return PrintConverted(handle, text, "UTF-8"); }
int JX_Pos_PrintTextInGBK(JX_HANDLE handle, const uint16_t *text) { return PrintConverted(handle, text, "GBK"); }
int JX_Pos_PrintTextInBIG5(JX_HANDLE handle, const uint16_t *text) { return PrintConverted(handle, text, "BIG5"); }
int JX_Pos_PrintTextInShiftJIS(JX_HANDLE handle, const uint16_t *text) {
  return PrintConverted(handle, text, "SHIFT-JIS");
}
int JX_Pos_PrintTextInEUCKR(JX_HANDLE handle, const uint16_t *text) { return PrintConverted(handle, text, "EUC-KR"); }
