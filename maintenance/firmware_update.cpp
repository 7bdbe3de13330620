/*
 * Runs the long maintenance jobs on an open handle. UpdateProgram and ReadFlash turn work on, then
 * move data in rounds of 256 bytes, reporting progress and checking the cancel flag before each
 * round. Each round is one block call whose six attempts resend it whole. StopAtBoot keeps sending
 * a boot byte until the printer echoes it.
 */
#include "maintenance/firmware_update.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "base/last_error.h"
#include "maintenance/exchange.h"

namespace rw {
namespace {

// The fixed parameters every SDK sequence uses.
constexpr uint16_t kPacketSize = 256;
constexpr uint32_t kPacketsPerRound = 1;
// Send and receive time-outs of 1000 ms each, and six attempts per exchange or round.
constexpr Timing kFixedTiming{1000, 1000, 6};

constexpr char kStageWrite[] = "WriteData";
constexpr char kStageRead[] = "ReadData";

constexpr uint8_t kBootByte = 'a';
constexpr unsigned kBootReadTimeoutMs = 1000;
constexpr unsigned kBootWriteTimeoutMs = 10000;
constexpr unsigned kBootTurnMs = 10;

}  // namespace

// The same text as "%.2f%%" of 100·done/total, without the floating-point
// formatter on the path of every round. The hundredths are rounded from the
// exact ratio; the double the formatter would print lies on the same side of
// every rounding boundary except an exact tie, which goes to the formatter.
void FormatPercent(uint32_t done, uint32_t total, char (&text)[24]) {
  // A total of 0 is reported as 1 of 1, so the text reads 100.00%.
  if (total == 0) done = total = 1;
  const uint64_t scaled = uint64_t{done} * 10000, hundredths = scaled / total, rest = scaled % total;
  // Example: 64 of 250 gives scaled 640000, hundredths 2560 and rest 0, so 25.60%. 1 of 20000
  // leaves a rest of 10000, exactly half the total, so it goes to snprintf.
  if (2 * rest == total) {
    std::snprintf(text, sizeof text, "%.2f%%", 100.0 * done / total);
    return;
  }
  const uint64_t rounded = hundredths + (2 * rest > total ? 1 : 0);
  char *end = std::to_chars(text, text + 18, rounded / 100).ptr;  // 12 digits at most
  const auto cents = static_cast<char>(rounded % 100);
  *end++ = '.';
  *end++ = static_cast<char>('0' + cents / 10);
  *end++ = static_cast<char>('0' + cents % 10);
  *end++ = '%';
  *end = '\0';
}

void Progress::Report(const char *stage, uint32_t done, uint32_t total) const {
  if (!callback) return;
  char text[24];
  FormatPercent(done, total, text);
  callback(stage, text, priv);
}

bool UpdateProgram(Handle &h, const uint8_t *program, uint32_t length, const Progress &progress) {
  if (!PortOpen(h)) return false;
  MaintenanceOf(h).SetWorkEnabled(true);
  if (!ExchangeWithRetry(h, Request{kDefaultSendHead, kCmdProgramBeginFinish, kParaProgramBegin, nullptr, 0}, kFixedTiming))
    return false;
  uint32_t sent = 0;
  // An empty program sends no data and no 100% report; it goes straight to the finish exchange.
  bool complete = length == 0;
  // Leaving because the port or work failed keeps complete false, and PortUsable has recorded why.
  while (!complete && PortUsable(h)) {
    if (sent == length) {
      progress.Report(kStageWrite, "100.00%");
      complete = true;
      break;
    }
    if (progress.Canceled()) {
      SetLastError(ROLLWISE_E_CANCELLED, "the update was cancelled after %u of %u bytes", sent, length);
      progress.Report(kStageWrite, "Canceled");
      return false;
    }
    progress.Report(kStageWrite, sent, length);
    uint32_t round = std::min<uint32_t>(uint32_t{kPacketSize} * kPacketsPerRound, length - sent);
    // The para is the byte offset in the program; with one 256-byte packet per round, each block
    // is a single packet.
    Request block{kDefaultSendHead, kCmdProgramData, sent, program + sent, round};
    if (!BlockSendWithRetry(h, block, kPacketSize, kFixedTiming)) return false;
    sent += round;
  }
  if (!complete) return false;
  // The printer has the whole program; whether it confirms the finish does
  // not change that.
  if (!ExchangeWithRetry(h, Request{kDefaultSendHead, kCmdProgramBeginFinish, kParaProgramFinish, nullptr, 0}, kFixedTiming))
    ClearLastError();
  return true;
}

bool ReadFlash(Handle &h, uint32_t address, uint32_t length, const Progress &progress, std::vector<uint8_t> *out) {
  if (!PortOpen(h)) return false;
  MaintenanceOf(h).SetWorkEnabled(true);
  std::vector<uint8_t> result;
  result.reserve(length);
  uint32_t received = 0;
  while (length > 0 && PortUsable(h)) {
    if (received == length) {
      progress.Report(kStageRead, "100.00%");
      break;
    }
    if (progress.Canceled()) {
      SetLastError(ROLLWISE_E_CANCELLED, "the flash read was cancelled after %u of %u bytes", received, length);
      progress.Report(kStageRead, "Canceled");
      break;
    }
    progress.Report(kStageRead, received, length);
    uint32_t round = std::min<uint32_t>(uint32_t{kPacketSize} * kPacketsPerRound, length - received);
    std::vector<ReplyRecord> replies;
    Request block{kDefaultSendHead, kCmdReadFlash, address + received, nullptr, 0};
    // A failed round ends the loop with its reason recorded; the size check below then turns the
    // short result into false.
    if (!BlockReceiveWithRetry(h, block, round, kFixedTiming, &replies)) break;
    // A reply may carry more than was asked for; only the asked bytes count.
    uint32_t taken = 0;
    for (const ReplyRecord &r : replies) {
      uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(r.data.size()), round - taken);
      result.insert(result.end(), r.data.begin(), r.data.begin() + n);
      taken += n;
    }
    if (taken == 0) {
      SetLastError(ROLLWISE_E_BAD_REPLY, "%s answered the flash read at %08Xh without data", h.Active()->DeviceName(),
                   address + received);
      break;
    }
    // A reply shorter than asked advances by fewer bytes, so the next round asks again from the
    // first missing address.
    received += taken;
  }
  // A zero length skips the loop and succeeds with an empty output.
  if (result.size() < length) return false;
  out->assign(result.begin(), result.begin() + length);
  return true;
}

bool StopAtBoot(Handle &h) {
  // Bytes received earlier are dropped so only an answer to these writes counts. Work is not
  // turned on here, so with work off it returns false at once.
  h.ring.Clear();
  VqIO *port = h.Active();
  while (PortUsable(h)) {
    if (h.ring.Available() > 0) {
      uint8_t b = 0;
      int n = h.ring.Take(&b, 1, kBootReadTimeoutMs, -1, [&] { return h.IsOpen(); });
      if (n == 1 && b == kBootByte) return true;
    }
    // The write result is not checked; the pause after it ends early when the port closes or work
    // is turned off.
    port->Write(&kBootByte, 1, kBootWriteTimeoutMs);
    MaintenanceOf(h).Pause(kBootTurnMs, [&] { return h.IsOpen(); });
  }
  return false;
}

}  // namespace rw
