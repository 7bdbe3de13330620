// The printer's state in words. Each named state is one condition a user
// can switch on the control port or the command line (paper out, cover
// open, ...); it sets one bit of the error status or of the information
// status, and the real-time status bytes (DLE EOT 1..4) are worked out from
// those two words, so that every way a host asks sees the same printer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rwsim {

struct NamedState {
  const char *name;    // the word on the control port and after --state
  uint32_t errorBit;   // its bit in the error status, or 0
  uint8_t infoBit;     // its bit in the information status, or 0
  const char *help;
};

const std::vector<NamedState> &NamedStates();
// Null for a name that is not a state.
const NamedState *FindState(const std::string &name);

// Error bits that the clear-error request ends: the recoverable errors.
// Paper out and an open cover need the paper or the cover seen to, heat
// passes by itself, and unrecoverable errors need a restart.
uint32_t RecoverableErrors();

// `conditions` are the information bits a user switched on (off-line,
// paper near end, drawer, feed button); the words a host reads add what
// follows from the error status and the print buffer.
uint8_t InformationStatus(uint32_t error, uint8_t conditions, bool dataWaiting);
// The answer byte to DLE EOT n (1..4).
uint8_t RealtimeStatusByte(int n, uint32_t error, uint8_t conditions);
// The names of the states that are on, comma-separated ("" for none);
// off-line is left out, as the control port shows it on its own.
std::string StateNames(uint32_t error, uint8_t conditions);

}  // namespace rwsim
