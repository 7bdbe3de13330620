/*
 * Converts the wide name to UTF-8 and opens it through OpenCom. A null name is passed through as
 * null, and a failed conversion clears the flags and fails.
 */
#include "port/com_io.h"

#include "base/text_encoding.h"

namespace rw {

bool VqComIO::OpenComW(const uint16_t *name, int baudRate, int dataBits, int parity, int stopBits, int flowControl) {
  if (name == nullptr) return OpenCom(nullptr, baudRate, dataBits, parity, stopBits, flowControl);
  auto narrow = ConvertWideText(name, "UTF-8");
  if (!narrow) {
    ClearFlags();
    return false;
  }
  return OpenCom(narrow->c_str(), baudRate, dataBits, parity, stopBits, flowControl);
}

}  // namespace rw
