#include "cli/delivery.h"

#include <memory>

#include "cli/connection.h"
#include "cli/failure.h"
#include "cli/handle.h"
#include "cli/preview.h"

namespace rwcli {
namespace {

// Room for the largest job: the buffer's pages are only touched as the
// job fills them.
constexpr int kJobCapacity = 256 << 20;

void Confirm(JX_HANDLE h, const Address &address, int timeoutMs) {
  if (JX_Pos_QueryPrintResult(h, timeoutMs) != ROLLWISE_PRINT_RESULT_PRINTED)
    FailWithLastError("the printer at " + address.text + " did not confirm that it printed the job");
}

}  // namespace

Address PrintAddress(const Globals &globals, const char *command) {
  return RequirePrinter(globals,
                        {AddressKind::kTcp, AddressKind::kSerial, AddressKind::kUsb, AddressKind::kLpt,
                         AddressKind::kFile, AddressKind::kHex, AddressKind::kPreview},
                        command);
}

Delivery Deliver(const Address &address, const Globals &globals, const JobBuilder &build, bool wait) {
  Delivery d;
  d.result["printer"] = address.text;
  // Checked before the job is built, so an impossible --wait builds and sends nothing.
  if (wait && !Answers(address))
    throw Failure(kExitUsage, std::string("--wait needs a printer that answers; a ") + KindName(address.kind) +
                                  ": address cannot confirm anything");
  // hex: ends here with the job as text; no port is opened.
  if (address.kind == AddressKind::kHex) {
    Handle hex(JX_Port_OpenHexCmdGenerator(kJobCapacity));
    if (!hex) FailWithLastError("cannot make the hex text");
    build(hex.get());
    const std::string text(JX_Port_GetHexCmdGeneratorDataPointer(hex.get()),
                           size_t(JX_Port_GetHexCmdGeneratorDataLength(hex.get())));
    d.result["hex"] = text;
    d.human = text;
    return d;
  }

  Handle job(JX_Port_OpenMemoryBuffer(kJobCapacity));
  if (!job) FailWithLastError("cannot make the print job");
  // A Failure thrown by build leaves job's Handle to close the buffer, and nothing has been sent.
  build(job.get());
  const unsigned char *bytes = JX_Port_GetMemoryBufferDataPointer(job.get());
  const int length = JX_Port_GetMemoryBufferDataLength(job.get());
  d.result["bytes"] = length;

  std::unique_ptr<PreviewPrinter> preview;
  Address target = address;
  if (address.kind == AddressKind::kPreview) {
    preview = std::make_unique<PreviewPrinter>(address.path);
    // The job goes to the preview printer's local port, and waiting is forced on.
    target.kind = AddressKind::kTcp;
    target.host = "127.0.0.1";
    target.port = preview->TcpPort();
    wait = true;  // the pictures are ready once the printer has printed
  }
  {
    // The port closes at the end of this block, before the preview is finished.
    Handle port = OpenPrintPort(target, globals.timeoutMs, false);
    // Slow links get a millisecond a byte on top of the time-out.
    const unsigned timeout = unsigned(globals.timeoutMs) + unsigned(length);
    if (length > 0 && JX_Port_Write(port.get(), bytes, length, timeout) != length)
      FailWithLastError("the printer at " + address.text + " did not take the whole job");
    if (wait) Confirm(port.get(), address, globals.timeoutMs);
  }
  d.result["confirmed"] = wait;
  d.human = "sent " + std::to_string(length) + " bytes to " + address.text + (wait ? "; the printer printed them" : "");
  if (preview) {
    const std::vector<std::string> pictures = preview->Finish();
    d.result["pictures"] = pictures;
    d.human = pictures.empty() ? "preview: the job drew no picture" : "";
    for (const std::string &p : pictures) d.human += "preview: " + p + "\n";
  }
  return d;
}

}  // namespace rwcli
