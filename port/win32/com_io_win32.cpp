/*
 * Opens a Windows serial port for overlapped I/O. It sets the rate, character frame, flow control
 * and read time-outs, then hands the handle to the shared overlapped base, which starts the
 * receiving worker. An open is retried only while the port is held elsewhere. The rate also fixes
 * a per-byte write time, which WriteDevice turns into its own time-out: a write waits at most the
 * line's time for its bytes plus a constant. SetBaudrate changes the rate on the open handle and
 * updates that time along with it.
 */
#include "port/win32/com_io_win32.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "base/last_error.h"
#include "port/win32/windows_error_win32.h"

namespace rw {
namespace {

// Everything but the rate: raw bytes, the character frame and the flow
// control, with out-of-range values mapped as on every platform (9 data
// bits: 8, parity 7: none, ...).
void SetLineSettings(DCB *dcb, int dataBits, int parity, int stopBits, int flowControl) {
  dcb->fBinary = TRUE;
  // For example, 9 data bits, or any value outside 5 to 8, becomes 8.
  dcb->ByteSize = static_cast<BYTE>(dataBits >= 5 && dataBits <= 8 ? dataBits : 8);
  switch (parity) {
    case kParityOdd: dcb->Parity = ODDPARITY; break;
    case kParityEven: dcb->Parity = EVENPARITY; break;
    case kParityMark: dcb->Parity = MARKPARITY; break;
    case kParitySpace: dcb->Parity = SPACEPARITY; break;
    default: dcb->Parity = NOPARITY; break;
  }
  // Parity checking is on only when a parity other than none was chosen.
  dcb->fParity = dcb->Parity != NOPARITY;
  // Any stop-bit value other than one-and-a-half or two gives one stop bit.
  dcb->StopBits = stopBits == kStopOneAndHalf ? ONE5STOPBITS : stopBits == kStopTwo ? TWOSTOPBITS : ONESTOPBIT;
  dcb->fOutX = dcb->fInX = flowControl == kFlowXonXoff;
  // The standard XON and XOFF control characters, used only when software flow control is on.
  dcb->XonChar = 0x11;
  dcb->XoffChar = 0x13;
  dcb->fOutxCtsFlow = flowControl == kFlowCts;
  // RTS follows the handshake only with CTS flow control, and DTR only with DSR flow control.
  // Otherwise both lines are held off.
  dcb->fRtsControl = flowControl == kFlowCts ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_DISABLE;
  dcb->fOutxDsrFlow = flowControl == kFlowDsr;
  dcb->fDtrControl = flowControl == kFlowDsr ? DTR_CONTROL_HANDSHAKE : DTR_CONTROL_DISABLE;
  dcb->fDsrSensitivity = FALSE;
  dcb->fErrorChar = dcb->fNull = dcb->fAbortOnError = FALSE;
}

// The errors of a port held by another program or handle; only these are worth retrying.
bool InUse(DWORD error) { return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION; }

}  // namespace

VqComIO_win32::~VqComIO_win32() {
  if (IsOpened()) CloseDevice();
}

// "COM3" becomes "\\.\COM3". A name already starting with two backslashes is used as given.
std::string VqComIO_win32::DevicePath(const char *name) {
  if (name == nullptr || *name == '\0') return {};
  const std::string text = name;
  if (text.rfind("\\\\", 0) == 0) return text;
  return "\\\\.\\" + text;
}

bool VqComIO_win32::OpenCom(const char *name, int baudRate, int dataBits, int parity, int stopBits, int flowControl) {
  ClearFlags();
  const std::string path = DevicePath(name);
  if (path.empty()) {
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "the serial device name is %s", name ? "empty" : "null");
    return false;
  }
  // The stored name is cut to 150 characters.
  SetDeviceName("%.150s", name);
  HANDLE h = INVALID_HANDLE_VALUE;
  DWORD error = 0;
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    // Share mode 0 asks for exclusive access. FILE_FLAG_OVERLAPPED is required because
    // AdoptHandle's I/O is overlapped.
    h = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED,
                      nullptr);
    if (h != INVALID_HANDLE_VALUE) break;
    error = ::GetLastError();
    // Only a port that someone holds may come free; a missing one will not.
    if (!InUse(error)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(kOpenRetryMs));
  }
  if (h == INVALID_HANDLE_VALUE) {
    Emit("Open failed on error " + std::to_string(error) + "\r\n");
    if (InUse(error))
      SetLastError(ROLLWISE_E_OPEN_FAILED, "%s is in use by another program or handle (tried %d times, %u ms apart): %s",
                   name, kOpenAttempts, kOpenRetryMs, WindowsErrorText(error).c_str());
    else
      SetLastError(ROLLWISE_E_OPEN_FAILED, "cannot open %s: %s", name, WindowsErrorText(error).c_str());
    ::SetLastError(error);
    return false;
  }
  // From here on, every refuse return closes the handle through this owner. Release passes it on
  // only on success.
  UniqueHandle port(h);
  auto refuse = [&](int code, const char *what) {
    // The reason is read from the thread's system error, which is why the rate check below sets
    // one first.
    const DWORD why = ::GetLastError();
    SetLastError(code, "%s %s: %s", name, what, WindowsErrorText(why).c_str());
    return false;
  };
  if (baudRate <= 0) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return refuse(ROLLWISE_E_INVALID_ARGUMENT, "cannot run at a baud rate of 0 or below");
  }
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  // A handle that is not a serial port fails here.
  if (!::GetCommState(h, &dcb)) return refuse(ROLLWISE_E_OPEN_FAILED, "is not a serial device");
  SetLineSettings(&dcb, dataBits, parity, stopBits, flowControl);
  dcb.BaudRate = static_cast<DWORD>(baudRate);
  if (!::SetCommState(h, &dcb)) {
    char what[64];
    std::snprintf(what, sizeof what, "refused the line settings at %d baud", baudRate);
    return refuse(ROLLWISE_E_NOT_SUPPORTED, what);
  }
  // A read returns as soon as any byte is there, or empty after a second;
  // the overlapped wait above it keeps the caller's time-out.
  COMMTIMEOUTS timeouts{};
  timeouts.ReadIntervalTimeout = MAXDWORD;
  timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
  timeouts.ReadTotalTimeoutConstant = 1000;
  if (!::SetCommTimeouts(h, &timeouts)) return refuse(ROLLWISE_E_OPEN_FAILED, "refused its time-outs");
  ::SetupComm(h, 4096, 4096);
  ::PurgeComm(h, PURGE_RXCLEAR | PURGE_TXCLEAR | PURGE_RXABORT | PURGE_TXABORT);
  // The per-byte write time must follow the rate that was actually set, because WriteDevice
  // derives its limit from it.
  writeMsPerByte_.store(WriteMsPerByte(baudRate));
  return AdoptHandle(port.Release());
}

bool VqComIO_win32::SetBaudrate(int baudRate) {
  if (baudRate <= 0) {
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "a baud rate of %d: it must be above 0", baudRate);
    return false;
  }
  DWORD error = 0;
  // If the port is closed, or closing (invalid handle), error stays 0, and the closed message
  // below is chosen. A refusal by the driver records its error.
  const bool set = IsOpened() && WithHandle([&](HANDLE h) {
    if (h == INVALID_HANDLE_VALUE) return false;
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (::GetCommState(h, &dcb)) {
      // Only the rate changes; the frame and flow settings read back from the port are kept.
      dcb.BaudRate = static_cast<DWORD>(baudRate);
      if (::SetCommState(h, &dcb)) return true;
    }
    error = ::GetLastError();
    return false;
  });
  if (set) {
    writeMsPerByte_.store(WriteMsPerByte(baudRate));
    return true;
  }
  if (error == 0)
    SetLastError(ROLLWISE_E_CLOSED, "%s is closed", DeviceName());
  else
    SetLastError(ROLLWISE_E_NOT_SUPPORTED, "%s does not take %d baud: %s", DeviceName(), baudRate,
                 WindowsErrorText(error).c_str());
  return false;
}

int VqComIO_win32::WriteDevice(const uint8_t *buffer, int count, unsigned timeout) {
  // Example: with 2 ms per byte and 500 bytes, the allowance is 1000 ms plus kWriteConstantMs. A
  // negative count is treated as 0 bytes, so it gets only the constant.
  const uint64_t allowance =
      uint64_t{writeMsPerByte_.load()} * static_cast<uint64_t>(std::max(count, 0)) + kWriteConstantMs;
  // A caller time-out of 0 (unlimited) is replaced by the allowance. The minimum is never above
  // UINT32_MAX, so the cast keeps it.
  const auto limit = static_cast<unsigned>(std::min<uint64_t>(timeout == 0 ? UINT32_MAX : timeout, allowance));
  const int written = AsyncFileIOBase_win32::WriteDevice(buffer, count, limit);
  // The time-out error is set only when the line's allowance, not the caller's own time-out, cut
  // the write short. A write cut by the caller's time-out returns its count without it.
  if (written >= 0 && written < count && (timeout == 0 || limit < timeout))
    SetLastError(ROLLWISE_E_TIMEOUT,
                 "%s took %d of %d bytes within the serial write time-out of %u ms (the line's time for that many "
                 "bytes)",
                 DeviceName(), written, count, limit);
  return written;
}

}  // namespace rw
