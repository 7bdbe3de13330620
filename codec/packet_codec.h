// Maintenance packets: a 12-byte header (03, head byte, cmd, para, data
// length, header check, data check; little-endian) and the data, and the
// commands they carry. Pure byte-format code shared by the library and the
// virtual printer.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "rollwise.h"

namespace rw {

constexpr uint8_t kPacketStart = 0x03;
constexpr int kPacketHeaderSize = 12;

// The commands (`cmd`), and the paras that say what some of them do. The
// public header names those a caller may send; the rest only the tool and
// the printer use.
constexpr uint16_t kCmdCommunicationTest = ROLLWISE_PROTO_CMD_COMMUNICATION_TEST;  // the reply names the firmware
constexpr uint16_t kCmdBaudRate = ROLLWISE_PROTO_CMD_SET_BAUD_RATE;
constexpr uint16_t kCmdReadFlash = ROLLWISE_PROTO_CMD_READ_FLASH;        // para: the flash address
constexpr uint16_t kCmdProgramData = ROLLWISE_PROTO_CMD_PROGRAM_DATA;    // para: the offset in the program
constexpr uint16_t kCmdProgramBeginFinish = ROLLWISE_PROTO_CMD_PROGRAM_BEGIN_FINISH;
constexpr uint32_t kParaProgramBegin = ROLLWISE_PROTO_PARA_PROGRAM_BEGIN;
constexpr uint32_t kParaProgramFinish = ROLLWISE_PROTO_PARA_PROGRAM_FINISH;
constexpr uint16_t kCmdQuery = ROLLWISE_PROTO_CMD_QUERY;
constexpr uint32_t kParaQuerySerialNumber = ROLLWISE_PROTO_PARA_QUERY_SERIAL_NUMBER;
constexpr uint32_t kParaQueryBattery = ROLLWISE_PROTO_PARA_QUERY_BATTERY;
constexpr uint16_t kCmdPtpParameters = 0x0060;
constexpr uint16_t kCmdBluetoothName = 0x0061;
constexpr uint16_t kCmdSystemName = 0x0064;
constexpr uint16_t kCmdClearParameters = ROLLWISE_PROTO_CMD_CLEAR_PARAMETERS;

inline constexpr uint8_t kDeviceQuery[8] = {'D', 'E', 'V', 'I', 'C', 'E', '?', '?'};

struct PacketHeader {
  uint8_t sendhead = 0;
  uint16_t cmd = 0;
  uint32_t para = 0;
  uint16_t dataLength = 0;
  uint8_t dataCheck = 0;
};

// The whole packet. Only the low 16 bits of `length` fit the length field,
// so only that many data bytes are taken.
std::vector<uint8_t> BuildPacket(uint8_t sendhead, uint16_t cmd, uint32_t para, const uint8_t *data, uint32_t length);

// The header fields when `header` (12 bytes) starts with 03 and its check
// byte holds; nothing otherwise.
std::optional<PacketHeader> ParsePacketHeader(const uint8_t *header);

uint8_t XorBytes(const uint8_t *data, uint32_t length);

}  // namespace rw
