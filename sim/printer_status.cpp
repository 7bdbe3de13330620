/*
 * Turns the printer's two status words, the error bits and the information bits a user switched
 * on, into the bytes a host reads. The named-state table ties each control word to one bit, and
 * FindState and StateNames read it. InformationStatus and RealtimeStatusByte work out the
 * host-facing bytes from the two words alone and keep no state of their own.
 */
#include "sim/printer_status.h"

#include "rollwise.h"

namespace rwsim {
namespace {

// Keeps the low 32 bits of a mask, the width of the error status.
constexpr uint32_t Bit(uint64_t v) { return static_cast<uint32_t>(v); }

// The errors DLE EOT 3 reports as recoverable; the cutter has a bit of its own.
constexpr uint32_t kRecoverable =
    Bit(ROLLWISE_ERROR_PAPER_JAM | ROLLWISE_ERROR_MARK_NOT_FOUND | ROLLWISE_ERROR_RESERVED_MASK);
constexpr uint32_t kUnrecoverable = Bit(ROLLWISE_ERROR_UNRECOVERABLE | ROLLWISE_ERROR_VOLTAGE);
// Conditions that DLE EOT 2 names on their own rather than as an error.
constexpr uint32_t kNotAnError = Bit(ROLLWISE_ERROR_PAPER_OUT | ROLLWISE_ERROR_COVER_OPEN);

// Bits 1 and 4 are set in every real-time status byte.
constexpr uint8_t kFixed = ROLLWISE_RT_FIXED_BITS;

// Yields `bits` as a byte when `on`, else 0, so each status byte is built as one chain of ORs.
uint8_t If(bool on, unsigned bits) { return on ? static_cast<uint8_t>(bits) : 0; }

}  // namespace

const std::vector<NamedState> &NamedStates() {
  // Built once on first use; each entry has either an error bit or an information bit, with zero
  // for the other.
  static const std::vector<NamedState> states = {
      {"offline", 0, ROLLWISE_INFO_OFFLINE, "off-line: reads data but prints nothing"},
      {"paper-near-end", 0, ROLLWISE_INFO_PAPER_NEAR_END, "roll paper near its end (still prints)"},
      {"drawer-pin3", 0, ROLLWISE_INFO_DRAWER_PIN3_HIGH, "drawer kick-out connector pin 3 high"},
      {"feed-button", 0, ROLLWISE_INFO_FEED_BUTTON_PRESSED, "feed button held"},
      {"paper-out", Bit(ROLLWISE_ERROR_PAPER_OUT), 0, "no paper: printing stops"},
      {"cover-open", Bit(ROLLWISE_ERROR_COVER_OPEN), 0, "cover open: printing stops"},
      {"paper-jam", Bit(ROLLWISE_ERROR_PAPER_JAM), 0, "paper jam (recoverable error)"},
      {"cutter-error", Bit(ROLLWISE_ERROR_CUTTER), 0, "auto-cutter error (recoverable)"},
      {"mark-not-found", Bit(ROLLWISE_ERROR_MARK_NOT_FOUND), 0, "no label gap or black mark (recoverable)"},
      {"head-too-hot", Bit(ROLLWISE_ERROR_HEAD_TOO_HOT), 0, "print head too hot (auto-recoverable error)"},
      {"unrecoverable-error", Bit(ROLLWISE_ERROR_UNRECOVERABLE), 0, "internal fault (unrecoverable)"},
      {"voltage-error", Bit(ROLLWISE_ERROR_VOLTAGE), 0, "supply voltage out of range (unrecoverable)"},
  };
  return states;
}

// Linear search by exact name.
const NamedState *FindState(const std::string &name) {
  for (const auto &s : NamedStates())
    if (name == s.name) return &s;
  return nullptr;
}

// kRecoverable lacks the cutter bit because DLE EOT 3 reports it on its own; adding it here lets
// the clear-error request end a cutter error too.
uint32_t RecoverableErrors() { return kRecoverable | Bit(ROLLWISE_ERROR_CUTTER); }

// Any error also sets the off-line bit, so a host sees off-line even when the user never switched
// it on.
uint8_t InformationStatus(uint32_t error, uint8_t conditions, bool dataWaiting) {
  return static_cast<uint8_t>(conditions | If(error != 0, ROLLWISE_INFO_OFFLINE) |
                              If(dataWaiting, ROLLWISE_INFO_DATA_WAITING));
}

uint8_t RealtimeStatusByte(int n, uint32_t error, uint8_t conditions) {
  const auto has = [&](uint64_t bits) { return (error & Bit(bits)) != 0; };
  const bool feeding = (conditions & ROLLWISE_INFO_FEED_BUTTON_PRESSED) != 0;
  // Any n outside 1..4 gets only the fixed bits.
  switch (n) {
    case 1:
      // Off-line follows from any error as well as from the off-line switch.
      return kFixed | If(conditions & ROLLWISE_INFO_DRAWER_PIN3_HIGH, ROLLWISE_RT1_DRAWER_PIN3_HIGH) |
             If(error != 0 || (conditions & ROLLWISE_INFO_OFFLINE), ROLLWISE_RT1_OFFLINE) |
             If(has(ROLLWISE_ERROR_HEAD_TOO_HOT), ROLLWISE_RT1_WAITING_FOR_RECOVERY) |
             If(feeding, ROLLWISE_RT1_FEED_BUTTON_PRESSED);
    case 2:
      // The error bit ignores paper out and cover open: with only paper out the byte carries the
      // paper-end stop bit but no error bit, while paper out plus a jam carries both.
      return kFixed | If(has(ROLLWISE_ERROR_COVER_OPEN), ROLLWISE_RT2_COVER_OPEN) |
             If(feeding, ROLLWISE_RT2_FEEDING_BY_BUTTON) | If(has(ROLLWISE_ERROR_PAPER_OUT), ROLLWISE_RT2_PAPER_END_STOP) |
             If((error & ~kNotAnError) != 0, ROLLWISE_RT2_ERROR);
    case 3:
      // Head too hot counts only as auto-recoverable, not as recoverable.
      return kFixed | If(error & kRecoverable, ROLLWISE_RT3_RECOVERABLE_ERROR) |
             If(has(ROLLWISE_ERROR_CUTTER), ROLLWISE_RT3_CUTTER_ERROR) |
             If(error & kUnrecoverable, ROLLWISE_RT3_UNRECOVERABLE_ERROR) |
             If(has(ROLLWISE_ERROR_HEAD_TOO_HOT), ROLLWISE_RT3_AUTO_RECOVERABLE_ERROR);
    case 4:
      return kFixed | If(conditions & ROLLWISE_INFO_PAPER_NEAR_END, ROLLWISE_RT4_PAPER_NEAR_END) |
             If(has(ROLLWISE_ERROR_PAPER_OUT), ROLLWISE_RT4_PAPER_OUT);
    default:
      return kFixed;
  }
}

std::string StateNames(uint32_t error, uint8_t conditions) {
  std::string names;
  for (const auto &s : NamedStates()) {
    if (s.infoBit == ROLLWISE_INFO_OFFLINE) continue;
    // Names follow table order, not the order the states were set: paper-out and cover-open give
    // "paper-out,cover-open".
    if ((error & s.errorBit) || (conditions & s.infoBit)) names += (names.empty() ? "" : ",") + std::string(s.name);
  }
  return names;
}

}  // namespace rwsim
