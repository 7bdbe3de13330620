// rollwise update and rollwise read-flash: firmware in, flash out, over
// the maintenance protocol, with progress and a clean Ctrl-C.
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "cli/commands.h"
#include "cli/connection.h"
#include "cli/failure.h"
#include "cli/interrupt.h"
#include "cli/progress.h"

namespace rwcli {
namespace {

// Transfer is handed to the library as the opaque progress pointer. It pairs the display with the
// byte total, so a percentage reported by the library can be turned into a byte count.
struct Transfer {
  Progress *progress;
  uint64_t total;
};

void OnProgress(const char *stage, const char *progress, void *priv) {
  auto *t = static_cast<Transfer *>(priv);
  if (!progress || !t) return;
  const double percent = std::strtod(progress, nullptr);
  if (percent >= 0 && percent <= 100) t->progress->Update(uint64_t(double(t->total) * percent / 100.0 + 0.5));
}

// Whether the printer still answers after a cancelled transfer.
bool StillAnswers(JX_HANDLE h) {
  // Work mode is switched on before the communication test. The printer counts as answering only
  // when the test returns exactly 1. The reply text and its length are not looked at.
  JX_Proto_SetWorkEnabled(h, ROLLWISE_ON);
  char reply[256];
  int length = 0;
  return JX_Proto_CommunicationTest(h, ROLLWISE_PROTO_HEAD, 1000, 1000, sizeof reply, reply, &length, 3) == 1;
}

// This always throws, with kExitCancelled. The printer is probed first so the message can say
// whether it still responds. The progress line is finished as "cancelled" before the throw.
[[noreturn]] void Cancelled(JX_HANDLE h, Progress *progress, const std::string &what) {
  const bool answers = StillAnswers(h);
  progress->Finish("cancelled");
  throw Failure(kExitCancelled, what + " was cancelled; the printer " +
                                    (answers ? "answers and keeps its firmware" : "did not answer afterwards"));
}

struct UpdateOptions {
  std::string firmware;
};

// The firmware file is checked before any connection is made. It is then closed, because the
// library reads the image itself by path; only its size is kept, for progress and the report.
void RunUpdate(const UpdateOptions &o, const Globals &globals) {
  const Address address =
      RequirePrinter(globals, {AddressKind::kUdp, AddressKind::kSerial, AddressKind::kUsb}, "update");
  // Opening at the end (ios::ate) leaves the read position at the end, so tellg gives the file
  // size in bytes.
  std::ifstream file(o.firmware, std::ios::binary | std::ios::ate);
  if (!file) throw Failure(kExitInput, "cannot read the firmware " + o.firmware);
  const auto size = uint64_t(file.tellg());
  // An empty image is refused here, before the printer is touched.
  if (size == 0) throw Failure(kExitInput, "the firmware " + o.firmware + " is empty");
  file.close();

  // The interrupt flag is given to the transfer as its cancel pointer and read again once the
  // transfer returns.
  int *cancel = CatchInterrupts();
  Handle port = OpenMaintenancePort(address);
  Progress progress("update", size, stderr, ::isatty(STDERR_FILENO));
  Transfer transfer{&progress, size};
  const auto start = std::chrono::steady_clock::now();
  // transfer lives on this stack frame for the whole blocking call, so OnProgress always sees a
  // valid Progress.
  const int ok = JX_Proto_UpdateProgramFromFile(port.get(), o.firmware.c_str(), cancel, OnProgress, &transfer);
  // The cancel flag is tested before the result, so an interrupted transfer that also reports
  // failure ends as "cancelled", not "failed".
  if (*cancel) Cancelled(port.get(), &progress, "the update");
  if (!ok) {
    progress.Finish("failed");
    FailWithLastError("the update of " + address.text + " failed");
  }
  // Timing starts just before the transfer, so opening the port is not counted in the reported
  // seconds.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  progress.Finish("done");
  char human[256];
  std::snprintf(human, sizeof human, "updated %s with %s (%llu bytes in %.2f s)", address.text.c_str(),
                o.firmware.c_str(), static_cast<unsigned long long>(size), seconds);
  Emit(globals, {{"printer", address.text}, {"firmware", o.firmware}, {"bytes", size}, {"seconds", seconds}}, human);
}

struct ReadFlashOptions {
  std::string address;
  std::string length;
  std::string out;
};

// Base 0 lets strtoull take decimal, hex with 0x, and octal with a leading 0: "0x1000" gives 4096.
// Empty text, trailing characters ("12k" stops at 'k'), out-of-range values (errno) and a leading
// '-' all throw kExitUsage.
uint64_t ParseNumber(const std::string &text, const char *what) {
  char *end = nullptr;
  errno = 0;
  const unsigned long long v = std::strtoull(text.c_str(), &end, 0);
  if (text.empty() || *end || errno || text[0] == '-')
    throw Failure(kExitUsage, std::string(what) + " '" + text + "' is not a number (decimal, or hex with 0x)");
  return v;
}

void RunReadFlash(const ReadFlashOptions &o, const Globals &globals) {
  const Address address =
      RequirePrinter(globals, {AddressKind::kUdp, AddressKind::kSerial, AddressKind::kUsb}, "read-flash");
  const uint64_t at = ParseNumber(o.address, "the address");
  const uint64_t length = ParseNumber(o.length, "the length");
  // The address is narrowed to unsigned and the length to int for JX_Proto_ReadFlash. The limits
  // keep both in range: 256u << 20 is 268435456 bytes.
  if (at > 0xFFFFFFFFull) throw Failure(kExitUsage, "the address must fit in 32 bits");
  if (length == 0 || length > (256u << 20)) throw Failure(kExitUsage, "the length must be 1 byte to 256 MiB");
  // The output is made before the transfer, so a bad path costs no time.
  std::ofstream file(o.out, std::ios::binary | std::ios::trunc);
  if (!file) throw Failure(kExitInput, "cannot write " + o.out);

  // Interrupts are caught only after the output file exists, so a bad path fails without opening
  // the port.
  int *cancel = CatchInterrupts();
  Handle port = OpenMaintenancePort(address);
  Progress progress("read-flash", length, stderr, ::isatty(STDERR_FILENO));
  Transfer transfer{&progress, length};
  // The whole read is held in memory, one byte per requested byte, and written out only after it
  // succeeds.
  std::vector<char> buffer(length);
  const int ok =
      JX_Proto_ReadFlash(port.get(), unsigned(at), buffer.data(), int(length), cancel, OnProgress, &transfer);
  // On cancel the output file is closed and deleted first, so no empty or partial file stays
  // behind. Cancelled then throws.
  if (*cancel) {
    file.close();
    std::remove(o.out.c_str());
    Cancelled(port.get(), &progress, "the flash read");
  }
  if (!ok) {
    file.close();
    std::remove(o.out.c_str());
    progress.Finish("failed");
    FailWithLastError("reading the flash of " + address.text + " failed");
  }
  // The file is only written once the read has fully succeeded.
  file.write(buffer.data(), std::streamsize(length));
  file.close();
  // The stream state is tested after close, so an error while writing or flushing still gives
  // kExitFailure, and "done" is never shown for it.
  if (!file) throw Failure(kExitFailure, "cannot write " + o.out);
  progress.Finish("done");
  Emit(globals, {{"printer", address.text}, {"address", at}, {"bytes", length}, {"file", o.out}},
       "read " + std::to_string(length) + " bytes of flash into " + o.out);
}

}  // namespace

// Each option struct is shared with its callback, so the fields CLI11 fills while parsing outlive
// this function. globals is captured by reference and must outlive the app.
void AddMaintenanceCommands(CLI::App &app, const Globals &globals) {
  auto u = std::make_shared<UpdateOptions>();
  CLI::App *update = app.add_subcommand("update", "Replace the printer's firmware (udp:, serial: or usb: address)");
  update->add_option("firmware", u->firmware, "The firmware image")->required();
  update->callback([u, &globals] { RunUpdate(*u, globals); });

  auto r = std::make_shared<ReadFlashOptions>();
  CLI::App *read = app.add_subcommand("read-flash", "Copy part of the printer's flash into a file");
  read->add_option("address", r->address, "Where to start (decimal, or hex with 0x)")->required();
  read->add_option("length", r->length, "How many bytes")->required();
  read->add_option("out", r->out, "The file to write")->required();
  read->callback([r, &globals] { RunReadFlash(*r, globals); });
}

}  // namespace rwcli
