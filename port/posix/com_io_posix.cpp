/*
 * Opens a serial terminal device, programs it through termios and hands it to
 * AsyncFileIOBase_posix. OpenCom resolves the path, tries OpenExclusive up to kOpenAttempts times,
 * then applies the line settings, the rate and a flush, lowers the modem lines and adopts the
 * descriptor. Rates missing from the B-constant table go through SetLineRate instead of
 * cfsetispeed and cfsetospeed. Writes are capped by a per-byte allowance stored at open, reads
 * first ask how many bytes wait, and a close gives back the TIOCEXCL claim before the base close.
 */
#include "port/posix/com_io_posix.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>

#include "base/event_count.h"
#include "base/last_error.h"
#include "port/posix/device_tree_posix.h"
#include "port/posix/line_rate_posix.h"

namespace rw {
namespace {

// B0 means there is no constant for the rate, which ApplyRate takes as the cue for SetLineRate:
// 9600 gives B9600, 250000 gives B0.
speed_t StandardSpeed(int rate) {
  switch (rate) {
    case 50: return B50;
    case 75: return B75;
    case 110: return B110;
    case 134: return B134;
    case 150: return B150;
    case 200: return B200;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 1800: return B1800;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
    case 1000000: return B1000000;
    case 2000000: return B2000000;
    default: return B0;
  }
}

// Any value other than 5, 6 or 7 gives eight bits, so 9 or 0 both become CS8.
tcflag_t CharacterSize(int dataBits) {
  switch (dataBits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
  }
}

bool ApplyLineSettings(int fd, int dataBits, int parity, int stopBits, int flowControl) {
  termios tio{};
  // The current attributes are read first so fields SetLineSettings leaves alone keep their
  // values; TCSANOW applies the change at once.
  if (tcgetattr(fd, &tio) != 0) return false;
  SetLineSettings(&tio, dataBits, parity, stopBits, flowControl);
  return tcsetattr(fd, TCSANOW, &tio) == 0;
}

// Sets errno when the device refuses.
bool ApplyRate(int fd, int rate) {
  if (rate <= 0) {
    errno = EINVAL;
    return false;
  }
  speed_t standard = StandardSpeed(rate);
  if (standard == B0) return SetLineRate(fd, static_cast<unsigned>(rate));
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) return false;
  // Input and output speed are set to the same rate.
  if (cfsetispeed(&tio, standard) != 0 || cfsetospeed(&tio, standard) != 0) return false;
  return tcsetattr(fd, TCSANOW, &tio) == 0;
}

// Exclusive like a serial port has always been: nobody else opens the
// device while we hold it. On failure -1, and in `error` what failed: the
// open's errno, EBUSY for a device someone holds, ENOTTY for a file that is
// no terminal.
int OpenExclusive(const std::string &path, int *error) {
  // O_NONBLOCK keeps the open from waiting for carrier, and O_NOCTTY keeps the device from
  // becoming the controlling terminal.
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = errno;
    return -1;
  }
  // flock keeps out other programs that lock the device, and TIOCEXCL makes later opens of the
  // terminal fail with EBUSY; a file that is no terminal fails the ioctl with ENOTTY.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    *error = errno == EWOULDBLOCK ? EBUSY : errno;
  } else if (::ioctl(fd, TIOCEXCL) != 0) {
    *error = errno;
  } else {
    return fd;
  }
  ::close(fd);
  return -1;
}

// Why the device did not open, after every attempt.
void RecordOpenFailure(const std::string &path, int error, int attempts, unsigned retryMs) {
  // Only the busy and generic messages carry the attempt count; the access message points at
  // permissions instead.
  switch (error) {
    case EBUSY:
      SetLastError(ROLLWISE_E_OPEN_FAILED, "%s is in use by another program or handle (tried %d times, %u ms apart)",
                   path.c_str(), attempts, retryMs);
      break;
    case ENOTTY:
      SetLastError(ROLLWISE_E_OPEN_FAILED, "%s is not a serial device: %s", path.c_str(), SystemReason(error));
      break;
    case EACCES:
      SetLastError(ROLLWISE_E_OPEN_FAILED, "cannot open %s: %s (the user needs read and write access, often "
                   "through the dialout group)", path.c_str(), SystemReason(error));
      break;
    default:
      SetLastError(ROLLWISE_E_OPEN_FAILED, "cannot open %s: %s (tried %d times, %u ms apart)", path.c_str(),
                   SystemReason(error), attempts, retryMs);
      break;
  }
}

}  // namespace

// cfmakeraw and the clearing of every frame and flow bit keep a previous program's settings from
// leaking in. Clearing HUPCL means a close does not drop the modem lines. Mark and space parity
// come from CMSPAR, one and a half stop bits are set as two, and INPCK is turned on only when
// parity is.
void SetLineSettings(termios *line, int dataBits, int parity, int stopBits, int flowControl) {
  termios &tio = *line;
  cfmakeraw(&tio);
  tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | HUPCL);
  tio.c_cflag |= CLOCAL | CREAD | CharacterSize(dataBits);
  tio.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
  switch (parity) {
    case kParityOdd: tio.c_cflag |= PARENB | PARODD; break;
    case kParityEven: tio.c_cflag |= PARENB; break;
    case kParityMark: tio.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case kParitySpace: tio.c_cflag |= PARENB | CMSPAR; break;
    default: break;
  }
  if (tio.c_cflag & PARENB) tio.c_iflag |= INPCK;
  if (stopBits == kStopOneAndHalf || stopBits == kStopTwo) tio.c_cflag |= CSTOPB;
  if (flowControl == kFlowXonXoff) {
    tio.c_iflag |= IXON | IXOFF;
    tio.c_cc[VSTART] = 0x11;
    tio.c_cc[VSTOP] = 0x13;
  } else if (flowControl == kFlowCts) {
    tio.c_cflag |= CRTSCTS;
  }
  // With the descriptor non-blocking, VMIN 1 makes an empty read say
  // "nothing yet" (EAGAIN) rather than end of file.
  tio.c_cc[VMIN] = 1;
  // VTIME 0 adds no inter-byte timer, so a read returns as soon as bytes are there.
  tio.c_cc[VTIME] = 0;
}

// Calling CloseDevice here runs this class's override, which gives back the exclusive claim; the
// base destructor would reach only its own. SetOpened(false) then keeps the base destructor from
// closing a second time.
VqComIO_posix::~VqComIO_posix() {
  if (IsOpened()) {
    CloseDevice();
    SetOpened(false);
  }
}

std::string VqComIO_posix::DevicePath(const char *name) { return DeviceNodePath(name); }

bool VqComIO_posix::OpenCom(const char *name, int baudRate, int dataBits, int parity, int stopBits, int flowControl) {
  ClearFlags();
  const std::string path = DevicePath(name);
  if (path.empty()) {
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "the serial device name is %s", name ? "empty" : "null");
    return false;
  }
  // "%.150s" caps the stored name at 150 characters.
  SetDeviceName("%.150s", path.c_str());
  int fd = -1, error = 0;
  // The pause follows every failed attempt, the last one too, so three refusals take about 1500 ms
  // before the failure is reported with the last attempt's error.
  for (int attempt = 0; attempt < kOpenAttempts && fd < 0; ++attempt) {
    fd = OpenExclusive(path, &error);
    if (fd < 0) PauseFor(std::chrono::milliseconds(kOpenRetryMs));
  }
  if (fd < 0) {
    Emit("Open failed on error " + std::to_string(error) + "\r\n");
    RecordOpenFailure(path, error, kOpenAttempts, kOpenRetryMs);
    return false;
  }
  // errno must still hold the failing call's value when refuse runs, since the message reads it
  // before the ioctl and close can change it.
  auto refuse = [&](int code, const char *what) {
    SetLastError(code, "%s %s: %s", path.c_str(), what, SystemReason(errno));
    ::ioctl(fd, TIOCNXCL);
    ::close(fd);
    return false;
  };
  if (!ApplyLineSettings(fd, dataBits, parity, stopBits, flowControl))
    return refuse(ROLLWISE_E_OPEN_FAILED, "refused the line settings");
  // errno is set here so the refusal message reads as an invalid argument.
  if (baudRate <= 0) {
    errno = EINVAL;
    return refuse(ROLLWISE_E_INVALID_ARGUMENT, "cannot run at a baud rate of 0 or below");
  }
  if (!ApplyRate(fd, baudRate)) {
    char what[64];
    std::snprintf(what, sizeof what, "does not take %d baud", baudRate);
    return refuse(ROLLWISE_E_NOT_SUPPORTED, what);
  }
  // The flush throws away bytes left in the queues from before this open.
  if (tcflush(fd, TCIOFLUSH) != 0) return refuse(ROLLWISE_E_OPEN_FAILED, "cannot be flushed");
  // The modem lines stay down unless the flow control drives them.
  int lines = TIOCM_DTR | (flowControl == kFlowCts ? 0 : TIOCM_RTS);
  ::ioctl(fd, TIOCMBIC, &lines);
  // Stored before the descriptor is adopted so the first write already uses it: 9600 baud gives
  // 1000 / (960 + 1) + 1 = 2 ms a byte, 300 baud gives 33.
  writeMsPerByte_.store(WriteMsPerByte(baudRate));
  // The default read chunk of 1024 starts the worker; AdoptDescriptor closes fd itself on failure.
  return AdoptDescriptor(fd);
}

bool VqComIO_posix::SetBaudrate(int baudRate) {
  if (baudRate <= 0) {
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "a baud rate of %d: it must be above 0", baudRate);
    return false;
  }
  // error stays 0 when the port is closed or the descriptor already gone, which picks the closed
  // message over the refusal.
  int error = 0;
  const bool set = IsOpened() && WithDescriptor([&](int fd) {
    if (fd < 0) return false;
    if (ApplyRate(fd, baudRate)) return true;
    error = errno;
    return false;
  });
  if (set) return true;
  if (error == 0)
    SetLastError(ROLLWISE_E_CLOSED, "%s is closed", DeviceName());
  else
    SetLastError(ROLLWISE_E_NOT_SUPPORTED, "%s does not take %d baud: %s", DeviceName(), baudRate, SystemReason(error));
  return false;
}

int VqComIO_posix::WriteDevice(const uint8_t *buffer, int count, unsigned timeout) {
  // Example: 100 bytes at 2 ms a byte plus 2000 gives 2200 ms, so a caller's 5000 ms becomes 2200.
  // The arithmetic is 64-bit so a large count cannot overflow, and a negative count counts as 0.
  const uint64_t allowance =
      uint64_t{writeMsPerByte_.load()} * static_cast<uint64_t>(std::max(count, 0)) + kWriteConstantMs;
  const auto limit = static_cast<unsigned>(std::min<uint64_t>(timeout, allowance));
  const int written = AsyncFileIOBase_posix::WriteDevice(buffer, count, limit);
  // The caller's time-out is not what ran out: say which one did.
  if (written >= 0 && written < count && limit < timeout)
    SetLastError(ROLLWISE_E_TIMEOUT,
                 "%s took %d of %d bytes within the serial write time-out of %u ms (the line's time for that many "
                 "bytes)",
                 DeviceName(), written, count, limit);
  return written;
}

int VqComIO_posix::ReadDevice(uint8_t *buffer, int count, unsigned timeout) {
  int waiting = 0;
  // A failed FIONREAD or a closed descriptor marks the port broken and returns 0 without reading.
  bool queried = WithDescriptor([&](int fd) { return fd >= 0 && ::ioctl(fd, FIONREAD, &waiting) == 0; });
  if (!queried) {
    SetBroken(true);
    return 0;
  }
  // With bytes waiting, the read asks for no more than are there; with none, count stays as given.
  if (waiting > 0) count = std::min(count, waiting);
  return AsyncFileIOBase_posix::ReadDevice(buffer, count, timeout);
}

void VqComIO_posix::CloseDevice() {
  // Give the exclusive claim back before the descriptor goes, so the next
  // open of this device succeeds.
  WithDescriptor([](int fd) {
    if (fd >= 0) ::ioctl(fd, TIOCNXCL);
    return 0;
  });
  AsyncFileIOBase_posix::CloseDevice();
}

}  // namespace rw
