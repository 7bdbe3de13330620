/*
 * Turns incoming maintenance bytes into queued replies without knowing the transport. Feed answers
 * a lone 'a' while the boot window is open and the receiver sits between packets; every other byte
 * goes to the packet receiver, and each whole packet goes to Serve. Serve dispatches by command
 * and answers through Reply, which applies the drop and corrupt fault shares. The program update
 * keeps its state across packets in receiving_, orderBroken_, program_ and expected_. Begin resets
 * that state, data extends it, and finish either writes the program or discards it, then reopens
 * the boot window.
 */
#include "sim/maintenance/maintenance_service.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "codec/packet_codec.h"

namespace rwsim {
namespace {

constexpr uint8_t kBootByte = 'a';
constexpr unsigned kLowestRate = 300, kHighestRate = 4000000;

// Formats in upper-case hex with a 0x prefix, e.g. 47 gives "0x2F".
std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", v);
  return text;
}

// Written beside the target and renamed, so a reader never sees half.
bool WriteWhole(const std::string &path, const std::vector<uint8_t> &bytes) {
  // The inner block closes the stream, flushing it, before the rename; renaming a still-open file
  // could publish bytes not yet written.
  std::string partial = path + ".part";
  {
    std::ofstream f(partial, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!f) return false;
  }
  return std::rename(partial.c_str(), path.c_str()) == 0;
}

}  // namespace

// The generator is seeded from the configuration, so the same seed repeats the same drop and
// corrupt choices. The first boot window runs from 0 to bootWindowMs.
MaintenanceService::MaintenanceService(MaintenanceConfig config, Log log)
    : config_(std::move(config)), log_(std::move(log)), random_(config_.seed), bootUntilMs_(config_.bootWindowMs) {
  // Feed indexes bootAnswers by size() - 1, so it must never be empty.
  if (config_.bootAnswers.empty()) config_.bootAnswers = "a";
}

void MaintenanceService::Tell(Note kind, const std::string &line) {
  if (log_) log_(kind, line);
}

void MaintenanceService::Feed(const uint8_t *data, size_t n, uint64_t nowMs, std::vector<ServiceReply> *out) {
  for (size_t i = 0; i < n; ++i) {
    // A starting printer listens for 'a' between packets only.
    if (receiver_.Idle() && data[i] == kBootByte && Booting(nowMs)) {
      // The index stops at the last answer: with "xa" the first 'a' gets 'x', and the second and
      // every later one gets 'a'.
      char answer = config_.bootAnswers[std::min(bootAnswer_, config_.bootAnswers.size() - 1)];
      ++bootAnswer_;
      out->push_back(ServiceReply{{static_cast<uint8_t>(answer)}, 0});
      // Answering 'a' makes Booting false, so from then on an 'a' goes to the packet receiver like
      // any byte.
      if (answer == kBootByte) {
        stats_.inBootLoader = true;
        Tell(Note::Routine, "boot loader: stopped at boot");
      }
      continue;
    }
    if (receiver_.Feed(data[i])) Serve(receiver_.Packet(), nowMs, out);
  }
}

void MaintenanceService::Reply(uint16_t cmd, uint32_t para, const uint8_t *data, size_t n,
                               std::vector<ServiceReply> *out, unsigned switchToBaud) {
  // A random share is drawn only for a fault whose share is above zero, so enabling one fault
  // changes the draws the other one sees.
  if (config_.dropShare > 0 && share_(random_) < config_.dropShare) {
    ++stats_.dropped;
    // A lost reply still leaves the line at its new rate.
    if (switchToBaud) out->push_back(ServiceReply{{}, switchToBaud});
    return;
  }
  // switchToBaud rides with the reply, so the transport changes the rate only after this reply has
  // gone out at the old one.
  ServiceReply reply{rw::BuildPacket(ROLLWISE_PROTO_HEAD, cmd, para, data, static_cast<uint32_t>(n)), switchToBaud};
  if (config_.corruptShare > 0 && share_(random_) < config_.corruptShare) {
    // Breaks the check the receiver looks at: the data check when there
    // are data, else the header check.
    reply.bytes[n > 0 ? 11 : 10] ^= 0x5A;
    ++stats_.corrupted;
  }
  // Corrupted replies count as replies; dropped ones do not.
  ++stats_.replies;
  out->push_back(std::move(reply));
}

void MaintenanceService::Serve(const rw::StreamPacket &p, uint64_t nowMs, std::vector<ServiceReply> *out) {
  ++stats_.requests;
  // An ignored command still counts as a request, but nothing is answered.
  if (config_.ignored.count(p.cmd)) return;
  switch (p.cmd) {
    case rw::kCmdCommunicationTest:
      Reply(p.cmd, p.para, reinterpret_cast<const uint8_t *>(config_.firmwareText.data()),
            config_.firmwareText.size(), out);
      break;
    case rw::kCmdBaudRate:
      // An out-of-range rate gets no reply at all, and the line keeps its rate.
      if (p.para < kLowestRate || p.para > kHighestRate) {
        Tell(Note::Problem, "baud rate " + std::to_string(p.para) + " refused");
        break;
      }
      Tell(Note::Routine, "baud rate " + std::to_string(p.para));
      Reply(p.cmd, p.para, nullptr, 0, out, p.para);
      break;
    case rw::kCmdReadFlash: {
      size_t size = config_.flash.size();
      // An offset past the end is clamped, so the reply carries no data. Example: a 65536-byte
      // flash read at 65500 gives 36 bytes.
      size_t from = std::min<size_t>(p.para, size);
      size_t n = std::min<size_t>(kFlashChunk, size - from);
      Reply(p.cmd, p.para, config_.flash.data() + from, n, out);
      break;
    }
    case rw::kCmdProgramBeginFinish:
      // A begin or finish packet with any other para gets no reply.
      if (p.para == rw::kParaProgramBegin) {
        receiving_ = true;
        orderBroken_ = false;
        program_.clear();
        expected_ = 0;
        Tell(Note::Routine, "program: begin");
        Reply(p.cmd, p.para, nullptr, 0, out);
      } else if (p.para == rw::kParaProgramFinish) {
        FinishProgram(nowMs);
        // A finish is acknowledged even when FinishProgram ignored it as a repeat.
        Reply(p.cmd, p.para, nullptr, 0, out);
      }
      break;
    case rw::kCmdProgramData:
      // Refused data gets no acknowledgement.
      if (ProgramData(p)) Reply(p.cmd, p.para, nullptr, 0, out);
      break;
    case rw::kCmdQuery:
      if (p.para == rw::kParaQueryBattery) {
        std::string text = "BAT:" + std::to_string(config_.batteryLevel);
        Reply(p.cmd, p.para, reinterpret_cast<const uint8_t *>(text.data()), text.size(), out);
      } else if (p.para == rw::kParaQuerySerialNumber) {
        Reply(p.cmd, p.para, reinterpret_cast<const uint8_t *>(config_.serialNumber.data()),
              config_.serialNumber.size(), out);
      }
      break;
    case rw::kCmdClearParameters:
      Tell(Note::Routine, "parameters cleared");
      Reply(p.cmd, p.para, nullptr, 0, out);
      break;
    case rw::kCmdPtpParameters:
    case rw::kCmdBluetoothName:
    case rw::kCmdSystemName:
      // Taken without an answer; the texts may hold a password, so only
      // their arrival is noted.
      Tell(Note::Routine, "setting " + Hex(p.cmd) + " taken (" + std::to_string(p.length) + " bytes)");
      break;
    default:
      break;
  }
}

// Data must continue the program or repeat a part already received (a
// round sent again because its acknowledgement was lost). A gap means the
// host skipped data: the packet is refused and the program is not written.
bool MaintenanceService::ProgramData(const rw::StreamPacket &p) {
  if (!receiving_) {
    Tell(Note::Problem, "program: data at " + Hex(p.para) + " before begin, ignored");
    return false;
  }
  // An offset at or below expected_ is taken. Example: with expected_ 0x200, data at 0x100 of
  // 0x100 bytes overwrites that part and leaves expected_ at 0x200.
  if (p.para > expected_) {
    ++stats_.orderErrors;
    orderBroken_ = true;
    Tell(Note::Problem, "program: data at " + Hex(p.para) + " out of order (expected " + Hex(expected_) + ")");
    return false;
  }
  // The sum is taken in 64 bits, so a large para plus length cannot wrap past the limit check.
  uint64_t end = uint64_t{p.para} + p.length;
  if (end > config_.programLimit) {
    // Receiving goes on after a refusal, but the finish will discard the program.
    orderBroken_ = true;
    Tell(Note::Problem, "program: data beyond " + std::to_string(config_.programLimit) + " bytes refused");
    return false;
  }
  if (end > program_.size()) program_.resize(static_cast<size_t>(end));
  std::memcpy(program_.data() + p.para, p.data, p.length);
  expected_ = std::max<uint32_t>(expected_, static_cast<uint32_t>(end));
  return true;
}

void MaintenanceService::FinishProgram(uint64_t nowMs) {
  if (!receiving_) return;  // a repeated finish
  receiving_ = false;
  stats_.inBootLoader = false;
  // A finished update opens a new boot window from now and restarts the answer sequence, like a
  // printer restarting into its new program.
  bootUntilMs_ = nowMs + config_.bootWindowMs;
  bootAnswer_ = 0;
  if (orderBroken_) {
    Tell(Note::Problem, "program: " + std::to_string(program_.size()) + " bytes discarded, data arrived out of order");
    return;
  }
  // The size is recorded even when the write below fails; programsWritten counts only programs
  // that were written, or that had no file to go to.
  stats_.lastProgramSize = static_cast<uint32_t>(program_.size());
  if (!config_.programOut.empty() && !WriteWhole(config_.programOut, program_)) {
    Tell(Note::Problem, "program: cannot write " + config_.programOut);
    return;
  }
  ++stats_.programsWritten;
  Tell(Note::Result, "program " + std::to_string(program_.size()) +
                         (config_.programOut.empty() ? std::string() : " " + config_.programOut));
}

}  // namespace rwsim
