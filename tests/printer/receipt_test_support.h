// Handles that collect what the receipt commands send, and the case tables
// the command tests are written in.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "port/io.h"
#include "rollwise.h"
#include "sdk/open_sequence.h"
#include "sdk/registry.h"

namespace rw::test {

// "1B 40" -> {0x1B, 0x40}
inline std::vector<uint8_t> Bytes(const std::string &hex) {
  std::vector<uint8_t> out;
  std::istringstream in(hex);
  std::string byte;
  while (in >> byte) out.push_back(static_cast<uint8_t>(std::stoul(byte, nullptr, 16)));
  return out;
}

inline std::string HexOf(const uint8_t *p, size_t n) {
  std::string s;
  char buf[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", p[i]);
    s += buf;
  }
  return s;
}

class MemoryHandle {
 public:
  explicit MemoryHandle(int capacity = 1 << 16) : h_(JX_Port_OpenMemoryBuffer(capacity)) {}
  ~MemoryHandle() { JX_Port_Close(h_); }
  MemoryHandle(const MemoryHandle &) = delete;
  MemoryHandle &operator=(const MemoryHandle &) = delete;
  JX_HANDLE get() const { return h_; }
  std::string Hex() const {
    return HexOf(JX_Port_GetMemoryBufferDataPointer(h_), static_cast<size_t>(JX_Port_GetMemoryBufferDataLength(h_)));
  }
  int Length() const { return JX_Port_GetMemoryBufferDataLength(h_); }
  void Clear() { JX_Port_ClearMemoryBufferData(h_); }
  // Closes the port under the handle, as a dropped connection would, while
  // the handle itself stays valid.
  void ClosePortOnly() {
    HandleRef ref(h_);
    ref->Active()->Close();
  }

 private:
  JX_HANDLE h_;
};

// Shows each write as its own line, so the tests see how a command was cut
// into writes.
class HexHandle {
 public:
  HexHandle() : h_(JX_Port_OpenHexCmdGenerator(1 << 16)) {}
  ~HexHandle() { JX_Port_Close(h_); }
  HexHandle(const HexHandle &) = delete;
  HexHandle &operator=(const HexHandle &) = delete;
  JX_HANDLE get() const { return h_; }
  std::vector<std::string> Writes() const {
    std::vector<std::string> lines;
    std::string text = JX_Port_GetHexCmdGeneratorDataPointer(h_);
    size_t at = 0, end;
    while ((end = text.find("\r\n", at)) != std::string::npos) {
      std::string line = text.substr(at, end - at);
      if (!line.empty() && line.back() == ' ') line.pop_back();
      lines.push_back(line);
      at = end + 2;
    }
    return lines;
  }

 private:
  JX_HANDLE h_;
};

// A port that stands for a link that times out now and then: the write
// numbered `failWrite` (from 0) takes nothing, every other one is taken
// whole and kept, with the time-out it was given.
class FlakyPort : public VqIO {
 public:
  explicit FlakyPort(int failWrite) : failWrite_(failWrite) { SetOpened(true); }
  int WriteDevice(const uint8_t *buffer, int count, unsigned timeout) override {
    timeouts_.push_back(timeout);
    if (calls_++ == failWrite_) return 0;
    writes_.push_back(HexOf(buffer, static_cast<size_t>(count)));
    return count;
  }
  const std::vector<std::string> &Writes() const { return writes_; }
  const std::vector<unsigned> &Timeouts() const { return timeouts_; }

 private:
  int failWrite_;
  int calls_ = 0;
  std::vector<std::string> writes_;
  std::vector<unsigned> timeouts_;
};

class FlakyHandle {
 public:
  explicit FlakyHandle(int failWrite) {
    OpenRequest req;
    req.kind = 2;  // as if on TCP
    req.openPort = [this, failWrite](Handle &h) {
      auto port = std::make_unique<FlakyPort>(failWrite);
      port_ = port.get();
      h.port = std::move(port);
      return true;
    };
    h_ = RunOpenSequence(req);
  }
  ~FlakyHandle() { JX_Port_Close(h_); }
  FlakyHandle(const FlakyHandle &) = delete;
  FlakyHandle &operator=(const FlakyHandle &) = delete;
  JX_HANDLE get() const { return h_; }
  const std::vector<std::string> &Writes() const { return port_->Writes(); }
  const std::vector<unsigned> &Timeouts() const { return port_->Timeouts(); }

 private:
  JX_HANDLE h_ = nullptr;
  FlakyPort *port_ = nullptr;
};

// One command: how to call it, and the writes it must make (one hex string
// per write).
struct CommandCase {
  const char *name;
  std::function<int(JX_HANDLE)> call;
  std::vector<std::string> writes;
};

inline std::string Joined(const std::vector<std::string> &writes) {
  std::string s;
  for (const auto &w : writes) s += (s.empty() || w.empty() ? "" : " ") + w;
  return s;
}

// Every case must send exactly its bytes, cut into exactly its writes, and
// report success.
inline void ExpectCommands(const std::vector<CommandCase> &cases) {
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    MemoryHandle mem;
    EXPECT_EQ(c.call(mem.get()), 1);
    EXPECT_EQ(mem.Hex(), Joined(c.writes));
    HexHandle hex;
    EXPECT_EQ(c.call(hex.get()), 1);
    EXPECT_EQ(hex.Writes(), c.writes);
  }
}

// Bad arguments: 0 and not a byte sent.
inline void ExpectRefused(const std::vector<CommandCase> &cases) {
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    MemoryHandle mem;
    EXPECT_EQ(c.call(mem.get()), 0);
    EXPECT_EQ(mem.Length(), 0);
  }
}

// A null handle, a closed one and a forged one are all refused with 0; a
// port that closed underneath its handle fails the write.
inline void ExpectDeadHandlesRefused(const std::vector<CommandCase> &cases) {
  JX_HANDLE closed = JX_Port_OpenMemoryBuffer(64);
  JX_Port_Close(closed);
  MemoryHandle portGone;
  portGone.ClosePortOnly();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(nullptr), 0);
    EXPECT_EQ(c.call(closed), 0);
    EXPECT_EQ(c.call(reinterpret_cast<JX_HANDLE>(uintptr_t{0x12345})), 0);
    EXPECT_EQ(c.call(portGone.get()), 0);
  }
}

}  // namespace rw::test
