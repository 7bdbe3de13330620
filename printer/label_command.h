// Label-language commands go out through the handle's label printer, one
// whole command per write, like the receipt commands through theirs.
#pragma once

#include <span>

#include "printer/pos_command.h"

namespace rw {

inline int SendLabelCommand(void *token, std::span<const uint8_t> bytes) {
  return WithHandle(token, 0, [&](Handle &h) { return h.label.WriteCommand(bytes) ? 1 : 0; });
}

}  // namespace rw
