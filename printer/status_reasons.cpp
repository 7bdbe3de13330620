/*
 * Records, through SetLastError, why a printer status query gave up, in terms of what the printer
 * reported: pushed error or information words, a lost link, an off-line real-time byte, or a
 * process-ID answer that did not confirm printing. Every setter returns 0, which the query passes
 * on as its own result. Only the error-status setter builds extra text, naming each set error bit
 * from a fixed table.
 */
#include "printer/status_reasons.h"

#include <string>

#include "base/byte_order.h"
#include "base/last_error.h"
#include "rollwise.h"
#include "sdk/status_push.h"

namespace rw {
namespace {

// Joins the names of the set bits with ", " in table order; the paper-out and cover-open bits give
// "paper out, cover open". The reserved entry is a mask, so any of its bits adds the single name
// "reserved error bits". Zero gives an empty string, and the message then ends in "()".
std::string ErrorBitNames(uint64_t error) {
  static const struct {
    uint64_t bit;
    const char *name;
  } kNames[] = {
      {ROLLWISE_ERROR_PAPER_JAM, "paper jam"},          {ROLLWISE_ERROR_CUTTER, "cutter error"},
      {ROLLWISE_ERROR_PAPER_OUT, "paper out"},          {ROLLWISE_ERROR_COVER_OPEN, "cover open"},
      {ROLLWISE_ERROR_HEAD_TOO_HOT, "head too hot"},    {ROLLWISE_ERROR_UNRECOVERABLE, "unrecoverable error"},
      {ROLLWISE_ERROR_MARK_NOT_FOUND, "mark not found"}, {ROLLWISE_ERROR_VOLTAGE, "voltage error"},
      {ROLLWISE_ERROR_RESERVED_MASK, "reserved error bits"},
  };
  std::string names;
  for (const auto &n : kNames) {
    if (!(error & n.bit)) continue;
    if (!names.empty()) names += ", ";
    names += n.name;
  }
  return names;
}

}  // namespace

int SetPushedErrorReason(uint64_t errorStatus) {
  // %06llX pads the status to at least six hex digits; a wider value still prints in full.
  SetLastError(ROLLWISE_E_PRINTER_ERROR, "the printer reports an error: error status 0x%06llX (%s)",
               static_cast<unsigned long long>(errorStatus), ErrorBitNames(errorStatus).c_str());
  return 0;
}

int SetPushedOfflineReason(uint64_t infoStatus) {
  SetLastError(ROLLWISE_E_OFFLINE, "the printer reports itself off-line: information status 0x%02llX",
               static_cast<unsigned long long>(infoStatus));
  return 0;
}

int SetLinkLostReason(const Handle &h) {
  if (!h.IsOpen()) {
    SetLastError(ROLLWISE_E_CLOSED, "the port closed while the query waited for the printer");
  } else {
    // The silence reported depends on the link: TCP handles have their own alive window.
    const uint64_t window = h.kind == kKindTcp ? StatusPush::kAliveWindowTcpMs : StatusPush::kAliveWindowMs;
    SetLastError(ROLLWISE_E_TIMEOUT, "no status packet came for %llu ms: the link is judged lost",
                 static_cast<unsigned long long>(window));
  }
  return 0;
}

int SetRealTimeOfflineReason(int status) {
  SetLastError(ROLLWISE_E_OFFLINE, "the printer reports itself off-line: DLE EOT 1 answered %02X", status & 0xFF);
  return 0;
}

int SetUnprintedReason(uint8_t answer) {
  SetLastError(ROLLWISE_E_BAD_REPLY, "the printer answered the process-ID request with %02X, not 22 (printed)",
               answer);
  return 0;
}

int SetOtherProcessReason(uint8_t asked, const uint8_t six[6]) {
  // Le32 reads bytes 1 to 4 of the answer little-endian, the same id field
  // ProcessIdRequest::Matches compares.
  SetLastError(ROLLWISE_E_BAD_REPLY, "the printer answered for process ID %u, not for %u", Le32(six + 1), asked);
  return 0;
}

}  // namespace rw
