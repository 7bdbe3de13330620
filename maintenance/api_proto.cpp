// The exported single-exchange and single-packet maintenance functions.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

#include "base/byte_order.h"
#include "base/last_error.h"
#include "maintenance/exchange.h"
#include "rollwise.h"
#include "sdk/call_frame.h"

using namespace rw;

namespace {

// Ten seconds to send a packet that expects no reply, used by the text setters and the PTP setter.
constexpr unsigned kNoReplyWriteTimeoutMs = 10000;
// The combined size of the two texts and their two terminators that the device field accepts.
constexpr size_t kNamePayloadLimit = 256;
// Bytes of a battery reply kept for parsing, so longer replies are cut here.
constexpr size_t kBatteryTextLimit = 300;

// Copies the reply data the way every exchange export reports them.
void CopyReply(const std::optional<ReplyRecord> &reply, int size, void *buffer, int *length) {
  int copied = 0;
  // Nothing is copied unless there is a reply with data and a positive size, a buffer and a
  // length; a 20-byte reply into size 8 copies 8 and reports 8.
  if (reply && size > 0 && buffer && length && !reply->data.empty()) {
    copied = std::min(size, static_cast<int>(reply->data.size()));
    std::memcpy(buffer, reply->data.data(), static_cast<size_t>(copied));
  }
  // The length is written even on failure, as 0, so callers never read a stale count.
  if (length) *length = copied;
}

int ExchangeExport(JX_HANDLE handle, const Request &r, unsigned sendTimeout, unsigned recvTimeout, int attempts,
                   int replySize, void *reply, int *replyLength) {
  return WithHandle(handle, 0, [&](Handle &h) {
    // The reply is copied before success is judged, so a missing reply still zeroes the caller's
    // length.
    auto got = ExchangeWithRetry(h, r, Timing{sendTimeout, recvTimeout, attempts});
    CopyReply(got, replySize, reply, replyLength);
    return got ? 1 : 0;
  });
}

std::optional<ReplyRecord> Query(Handle &h, uint32_t what, unsigned timeout) {
  // Each query switches work back on first, whatever JX_Proto_SetWorkEnabled left.
  MaintenanceOf(h).SetWorkEnabled(true);
  // One attempt, with the same timeout for sending and for receiving.
  return ExchangeWithRetry(h, Request{kDefaultSendHead, kCmdQuery, what, nullptr, 0}, Timing{timeout, timeout, 1});
}

// atol over the text from byte 4 on, without its undefined overflow.
int LevelFromText(const char *s) {
  while (std::isspace(static_cast<unsigned char>(*s))) ++s;
  // Leading spaces and one sign are skipped, and digits stop at the first other byte.
  bool negative = *s == '-';
  if (*s == '-' || *s == '+') ++s;
  long long v = 0;
  // Clamping each step at INT_MAX keeps v small, so "99999999999" gives 2147483647 and "-42%"
  // gives -42.
  for (; *s >= '0' && *s <= '9'; ++s) v = std::min<long long>(v * 10 + (*s - '0'), INT_MAX);
  return static_cast<int>(negative ? -v : v);
}

// A count below 0, or data from nowhere: its reason, and true.
bool BadData(const void *data, int length) {
  if (length < 0) {
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "the data length %d is negative", length);
    return true;
  }
  // Null data is accepted only with a zero length.
  if (data == nullptr && length > 0) {
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "the data is null for a length of %d bytes", length);
    return true;
  }
  return false;
}

// Two zero-terminated texts back to back; nothing when they do not fit the
// printer's 256-byte field.
int SendTwoTexts(JX_HANDLE handle, uint16_t cmd, const char *first, const char *second) {
  if (first == nullptr || second == nullptr) {
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "the %s text is null", first == nullptr ? "first" : "second");
    return 0;
  }
  // strnlen stops at 257 bytes, enough to show a text is too long without scanning past the limit.
  size_t a = strnlen(first, kNamePayloadLimit + 1), b = strnlen(second, kNamePayloadLimit + 1);
  // A 200-byte text with a 54-byte second text needs 256 bytes and passes; with 55 bytes it needs
  // 257 and is refused.
  if (a + b + 2 > kNamePayloadLimit) {
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT,
                 "the two texts take %zu bytes with their terminators; the printer's field holds %zu", a + b + 2,
                 kNamePayloadLimit);
    return 0;
  }
  std::vector<uint8_t> data(first, first + a);
  data.push_back(0);
  data.insert(data.end(), second, second + b);
  data.push_back(0);
  // The payload is built and checked before WithHandle runs, so bad texts fail without touching
  // the port.
  return WithHandle(handle, 0, [&](Handle &h) {
    Request r{kDefaultSendHead, cmd, 0, data.data(), static_cast<uint32_t>(data.size())};
    // The result is SendPacket's alone, and no reply is read here.
    return SendPacket(h, r, kNoReplyWriteTimeoutMs) ? 1 : 0;
  });
}

}  // namespace

int JX_Proto_SetWorkEnabled(JX_HANDLE handle, int enabled) {
  return WithHandle(handle, 0, [&](Handle &h) {
    // The flag lives in the handle's maintenance state, and Query turns it on again.
    MaintenanceOf(h).SetWorkEnabled(enabled != 0);
    return 0;
  });
}

int JX_Proto_IsWorkEnabled(JX_HANDLE handle) {
  return WithHandle(handle, 0, [](Handle &h) { return MaintenanceOf(h).WorkEnabled() ? 1 : 0; });
}

int JX_Proto_SendPackageAndRecvResponseWithRetry(JX_HANDLE handle, int sendhead, int cmd, unsigned int para,
                                                 int data_length, const void *data, unsigned int send_timeout_ms,
                                                 unsigned int recv_timeout_ms, int reply_size, void *reply,
                                                 int *reply_length, int max_attempts) {
  return Guarded(0, [&] {
    // Zeroed first, so every refusal, bad data included, leaves the caller a length of 0.
    if (reply_length) *reply_length = 0;
    if (BadData(data, data_length)) return 0;
    // sendhead and cmd are cut to 8 and 16 bits, so a cmd of 0x10001 goes out as 1.
    Request r{static_cast<uint8_t>(sendhead), static_cast<uint16_t>(cmd), para, static_cast<const uint8_t *>(data),
              static_cast<uint32_t>(data_length)};
    return ExchangeExport(handle, r, send_timeout_ms, recv_timeout_ms, max_attempts, reply_size, reply, reply_length);
  });
}

int JX_Proto_CommunicationTest(JX_HANDLE handle, int sendhead, unsigned int send_timeout_ms,
                               unsigned int recv_timeout_ms, int reply_size, void *reply, int *reply_length,
                               int max_attempts) {
  // Zeroed before WithHandle, so even a bad handle leaves a length of 0.
  if (reply_length) *reply_length = 0;
  // The test carries the fixed kDeviceQuery bytes as its payload.
  Request r{static_cast<uint8_t>(sendhead), kCmdCommunicationTest, 0, kDeviceQuery, sizeof kDeviceQuery};
  return ExchangeExport(handle, r, send_timeout_ms, recv_timeout_ms, max_attempts, reply_size, reply, reply_length);
}

int JX_Proto_ClearParameters(JX_HANDLE handle, int sendhead, unsigned int send_timeout_ms,
                             unsigned int recv_timeout_ms, int max_attempts) {
  Request r{static_cast<uint8_t>(sendhead), kCmdClearParameters, 0, nullptr, 0};
  // There is no reply buffer, so only whether a reply arrived decides the result.
  return ExchangeExport(handle, r, send_timeout_ms, recv_timeout_ms, max_attempts, 0, nullptr, nullptr);
}

int JX_Proto_QueryBatteryLevel(JX_HANDLE handle, unsigned int timeout_ms) {
  return WithHandle(handle, -1, [&](Handle &h) {
    auto reply = Query(h, kParaQueryBattery, timeout_ms);
    if (!reply) return -1;
    char text[kBatteryTextLimit + 1] = {};
    // The buffer is one byte longer than the copy, so the text always ends in a terminator; a
    // reply under 4 bytes leaves zeros at text+4, which parse as 0.
    std::memcpy(text, reply->data.data(), std::min(reply->data.size(), kBatteryTextLimit));
    return LevelFromText(text + 4);
  });
}

int JX_Proto_QuerySerialNumber(JX_HANDLE handle, void *buffer, int buffer_size, unsigned int timeout_ms) {
  return WithHandle(handle, -1, [&](Handle &h) {
    auto reply = Query(h, kParaQuerySerialNumber, timeout_ms);
    if (!reply) return -1;
    int copied = 0;
    // Returns the count copied: 0 for an empty reply or a size that is not positive, and -1 only
    // when no reply came.
    CopyReply(reply, buffer_size, buffer, &copied);
    return copied;
  });
}

int JX_Proto_SendDataWithRetry(JX_HANDLE handle, int sendhead, int cmd, unsigned int para, int data_length,
                               const void *data_buffer, int packet_size, unsigned int packet_send_timeout_ms,
                               unsigned int packet_recv_timeout_ms, int max_retry) {
  // Cut to 16 bits, so a packet_size of 65536 becomes 0.
  uint16_t size = static_cast<uint16_t>(packet_size);
  Request block{static_cast<uint8_t>(sendhead), static_cast<uint16_t>(cmd), para,
                static_cast<const uint8_t *>(data_buffer), static_cast<uint32_t>(data_length)};
  return WithHandle(handle, 0, [&](Handle &h) {
    if (BadData(data_buffer, data_length)) return 0;
    Timing t{packet_send_timeout_ms, packet_recv_timeout_ms, max_retry};
    return BlockSendWithRetry(h, block, size, t) ? 1 : 0;
  });
}

int JX_Proto_RecvDataWithRetry(JX_HANDLE handle, int sendhead, int cmd, unsigned int para,
                               unsigned int packet_send_timeout_ms, unsigned int packet_recv_timeout_ms,
                               int data_length, void *data_buffer, int *received_length, int max_retry) {
  Request block{static_cast<uint8_t>(sendhead), static_cast<uint16_t>(cmd), para, nullptr, 0};
  return WithHandle(handle, 0, [&](Handle &h) {
    if (data_length < 0) {
      SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "the data length %d is negative", data_length);
      return 0;
    }
    std::vector<ReplyRecord> replies;
    Timing t{packet_send_timeout_ms, packet_recv_timeout_ms, max_retry};
    // data_length is both the amount asked for and the copy limit below.
    if (!BlockReceiveWithRetry(h, block, static_cast<uint32_t>(data_length), t, &replies)) return 0;
    // Without a buffer or a length pointer the exchange still counts as success, but nothing is
    // copied and received_length is not written.
    if (data_buffer && received_length) {
      auto *out = static_cast<uint8_t *>(data_buffer);
      size_t copied = 0, limit = static_cast<size_t>(data_length);
      for (const ReplyRecord &r : replies) {
        // Replies are joined in order and cut at the limit; with a limit of 10, replies of 6 and 6
        // bytes copy 6 and then 4.
        size_t n = std::min(r.data.size(), limit - copied);
        if (n == 0) continue;  // an empty reply's data() may be null
        std::memcpy(out + copied, r.data.data(), n);
        copied += n;
      }
      *received_length = static_cast<int>(copied);
    }
    return 1;
  });
}

int JX_Proto_SetBluetoothNameAndPassword(JX_HANDLE handle, const char *name, const char *password) {
  // Sends the name and the password as two zero-terminated texts in one packet.
  return Guarded(0, [&] { return SendTwoTexts(handle, kCmdBluetoothName, name, password); });
}

int JX_Proto_SetSystemNameAndSerialNumber(JX_HANDLE handle, const char *name, const char *serial_number) {
  return Guarded(0, [&] { return SendTwoTexts(handle, kCmdSystemName, name, serial_number); });
}

int JX_Proto_SetPTPBasicParameters(JX_HANDLE handle, unsigned int value, int b1, int b2, int b3, int b4, int w1,
                                   int w2, int w3, int w4) {
  // The value big-endian, four bytes, then four words little-endian.
  uint8_t data[16] = {0, 0, 0, 0, static_cast<uint8_t>(b1), static_cast<uint8_t>(b2), static_cast<uint8_t>(b3),
                      static_cast<uint8_t>(b4)};
  // PutBe32 fills the four zero placeholders, so 0x0A0B0C0D becomes 0A 0B 0C 0D, while b1 to b4
  // keep only their low bytes.
  PutBe32(data, value);
  const int words[4] = {w1, w2, w3, w4};
  // Each word keeps its low 16 bits, low byte first, so w1 = 0x1234 lands at bytes 8 and 9 as 34
  // 12.
  for (int i = 0; i < 4; ++i) PutLe16(data + 8 + 2 * i, static_cast<uint16_t>(words[i]));
  return WithHandle(handle, 0, [&](Handle &h) {
    return SendPacket(h, Request{kDefaultSendHead, kCmdPtpParameters, 0, data, sizeof data}, kNoReplyWriteTimeoutMs)
               ? 1
               : 0;
  });
}
