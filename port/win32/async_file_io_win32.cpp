/*
 * Runs each read and write on a Windows device handle as an overlapped call, and waits for it in
 * Complete, which also watches the port's cancel event. AdoptHandle takes the opened handle,
 * clears the cancel state and starts the worker, whose reads go through ReadDevice. Reads and
 * writes reach the handle under a shared lock. CloseDevice signals the cancel event and stops the
 * worker, and only then takes the lock exclusively to drop the handle. A write error that means
 * the device is gone, or any read failure outside a close, marks the port broken; the worker then
 * closes it.
 */
#include "port/win32/async_file_io_win32.h"

#include <cstdio>

#include "base/debug_channel.h"
#include "base/last_error.h"
#include "port/win32/windows_error_win32.h"

namespace rw {
namespace {

std::string Format(const char *format, unsigned long a, int b = 0) {
  char text[128];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// The write errors that are taken to mean the device has left, so the port is marked broken
// instead of only reporting the failure.
bool DeviceGone(DWORD error) {
  return error == ERROR_DEVICE_NOT_CONNECTED || error == ERROR_BAD_COMMAND || error == ERROR_GEN_FAILURE ||
         error == ERROR_INVALID_HANDLE || error == ERROR_FILE_NOT_FOUND || error == ERROR_ACCESS_DENIED;
}

}  // namespace

// The events are manual-reset and start unsignalled. If creation fails, a handle stays empty, and
// AdoptHandle refuses to open.
AsyncFileIOBase_win32::AsyncFileIOBase_win32()
    : cancel_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      readDone_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      writeDone_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

AsyncFileIOBase_win32::~AsyncFileIOBase_win32() {
  if (IsOpened()) CloseDevice();
}

void AsyncFileIOBase_win32::Emit(const std::string &text) {
  DebugText(text.c_str());
  log_.Append(text);
}

// The handle is owned from here on, even on failure, which is why it is closed before returning
// false.
bool AsyncFileIOBase_win32::AdoptHandle(HANDLE handle, int readChunk) {
  if (!cancel_ || !readDone_ || !writeDone_) {
    SetLastError(ROLLWISE_E_OPEN_FAILED, "the system refused the events that wait on %s", DeviceName());
    ::CloseHandle(handle);
    return false;
  }
  {
    std::unique_lock lock(lock_);
    // The cancel event stays set after a close, so it must be reset here. Without that, every wait
    // on a reopened port would end at once as cancelled.
    handle_.Reset(handle);
    ::ResetEvent(cancel_.Get());
    closing_.store(false);
  }
  SetOpened(true);
  // In write-only mode the read flags are set so that no read is attempted, and no worker is
  // started.
  if (readChunk <= 0) {
    SetReadEnded(true);
    SetReadCanceled(true);
    return true;
  }
  SetReadChunkSize(readChunk);
  StartWorker();
  // StartWorker clears the opened flag when the system refuses a thread, so this reports that
  // failure.
  return IsOpened();
}

int AsyncFileIOBase_win32::Complete(HANDLE h, OVERLAPPED *call, unsigned timeout, DWORD *error) {
  HANDLE waits[2] = {call->hEvent, cancel_.Get()};
  // A time-out of 0 means an unlimited wait.
  const DWORD r = ::WaitForMultipleObjects(2, waits, FALSE, timeout == 0 ? INFINITE : timeout);
  DWORD moved = 0;
  // Covers a time-out, the cancel event or a failed wait. The call is cancelled and then awaited
  // (TRUE) so the OVERLAPPED on the caller's stack is no longer in use after returning. The bytes
  // already moved are still returned.
  if (r != WAIT_OBJECT_0) {
    ::CancelIoEx(h, call);
    ::GetOverlappedResult(h, call, &moved, TRUE);
    return static_cast<int>(moved);
  }
  if (!::GetOverlappedResult(h, call, &moved, FALSE)) {
    *error = ::GetLastError();
    // A call aborted by CancelIoEx from a close counts as its partial byte count, not as an error.
    if (*error == ERROR_OPERATION_ABORTED) return static_cast<int>(moved);
    return -1;
  }
  return static_cast<int>(moved);
}

int AsyncFileIOBase_win32::WriteDevice(const uint8_t *buffer, int count, unsigned timeout) {
  return WithHandle([&](HANDLE h) { return WriteTo(h, buffer, count, timeout); });
}

int AsyncFileIOBase_win32::WriteTo(HANDLE h, const uint8_t *buffer, int count, unsigned timeout) {
  auto closed = [&](int written) {
    Emit("Write exit on closed\r\n");
    SetLastError(ROLLWISE_E_CLOSED, "%s was closed after %d of %d bytes were written", DeviceName(), written, count);
    return -1;
  };
  auto failed = [&](DWORD error) {
    Emit(Format("Write failed on error %lu\r\n", error));
    if (DeviceGone(error)) SetBroken(true);
    SetLastError(ROLLWISE_E_IO, "writing to %s failed: %s", DeviceName(), WindowsErrorText(error).c_str());
    ::SetLastError(error);
    return -1;
  };
  // WithHandle passes the invalid handle while a close is under way.
  if (h == INVALID_HANDLE_VALUE) return closed(0);
  OVERLAPPED call{};
  call.hEvent = writeDone_.Get();
  ::ResetEvent(call.hEvent);
  DWORD written = 0;
  if (::WriteFile(h, buffer, static_cast<DWORD>(count), &written, &call)) return static_cast<int>(written);
  DWORD error = ::GetLastError();
  if (error != ERROR_IO_PENDING) return failed(error);
  error = 0;
  const int moved = Complete(h, &call, timeout, &error);
  if (moved < 0) return failed(error);
  // A close during the write is reported as closed, even when some bytes moved.
  if (closing_.load() || !IsOpened()) return closed(moved);
  // A short count without a close means the time-out cancelled the call.
  if (moved < count)
    Emit(Format("Write canceled on timeout %lu. Writted bytes %d.\r\n", static_cast<unsigned long>(timeout), moved));
  return moved;
}

int AsyncFileIOBase_win32::ReadDevice(uint8_t *buffer, int count, unsigned timeout) {
  return WithHandle([&](HANDLE h) { return ReadFrom(h, buffer, count, timeout); });
}

int AsyncFileIOBase_win32::ReadFrom(HANDLE h, uint8_t *buffer, int count, unsigned timeout) {
  if (h == INVALID_HANDLE_VALUE) {
    Emit("Read exit on closed\r\n");
    // A read on a closed handle marks the port broken, so the worker loop starts a closer.
    SetBroken(true);
    return -1;
  }
  if (IsReadCanceled()) {
    Emit("Read canceled by application. Readed bytes 0.\r\n");
    return 0;
  }
  OVERLAPPED call{};
  call.hEvent = readDone_.Get();
  ::ResetEvent(call.hEvent);
  DWORD got = 0;
  if (::ReadFile(h, buffer, static_cast<DWORD>(count), &got, &call)) return static_cast<int>(got);
  DWORD error = ::GetLastError();
  if (error == ERROR_IO_PENDING) {
    error = 0;
    const int moved = Complete(h, &call, timeout, &error);
    // Zero bytes after a time-out is a normal empty read. Only -1 falls through to the failure
    // below.
    if (moved >= 0) return moved;
  }
  // Errors caused by the close itself are reported as an empty read and do not mark the port
  // broken.
  if (closing_.load()) return 0;
  Emit(Format("Read failed on error %lu\r\n", error));
  SetBroken(true);
  return -1;
}

// Reads are cancelled before the worker is stopped, so that it ends rather
// than taking the close for a device that failed.
void AsyncFileIOBase_win32::CloseDevice() {
  SetReadCanceled(true);
  closing_.store(true);
  // Wakes any Complete wait, so that readers and writers release the shared lock that the
  // exclusive lock below waits for.
  if (cancel_) ::SetEvent(cancel_.Get());
  StopWorker();
  std::unique_lock lock(lock_);
  if (handle_) {
    ::CancelIoEx(handle_.Get(), nullptr);
    handle_.Reset();
    log_.Append("Closed\r\n");
  }
}

}  // namespace rw
