// A reference to a port that printer objects write through; every
// operation forwards to the port or fails when none is attached.
#pragma once

#include <atomic>
#include <cstdint>

#include "port/io.h"

namespace rw {

class VqIOHolder {
 public:
  virtual ~VqIOHolder() = default;

  virtual void SetIO(VqIO *io) { io_.store(io, std::memory_order_release); }
  virtual VqIO *GetIO() const { return io_.load(std::memory_order_acquire); }

  virtual bool OpenDefault(const char *name) { auto *p = GetIO(); return p && p->OpenDefault(name); }
  virtual bool Open(const char *name) { auto *p = GetIO(); return p && p->Open(name); }
  virtual bool OpenW(const uint16_t *name) { auto *p = GetIO(); return p && p->OpenW(name); }
  virtual bool IsOpened() const { auto *p = GetIO(); return p && p->IsOpened(); }
  virtual bool IsReadEnded() const { auto *p = GetIO(); return !p || p->IsReadEnded(); }
  virtual void Close() { if (auto *p = GetIO()) p->Close(); }
  virtual int WriteDevice(const uint8_t *b, int n, unsigned t) { auto *p = GetIO(); return p ? p->WriteDevice(b, n, t) : -1; }
  virtual int Receive(uint8_t *b, int n, unsigned t) { auto *p = GetIO(); return p ? p->Receive(b, n, t) : -1; }
  virtual void SkipAvailable() { if (auto *p = GetIO()) p->SkipAvailable(); }
  virtual void Flush() { if (auto *p = GetIO()) p->Flush(); }
  virtual int Write(const uint8_t *b, int n, unsigned t) { auto *p = GetIO(); return p ? p->Write(b, n, t) : -1; }
  virtual int Read(uint8_t *b, int n, unsigned t) { auto *p = GetIO(); return p ? p->Read(b, n, t) : -1; }
  virtual int ReadUntilByte(uint8_t *b, int n, unsigned t, uint8_t stop) {
    auto *p = GetIO();
    return p ? p->ReadUntilByte(b, n, t, stop) : -1;
  }
  virtual int ReadUntilPattern(uint8_t *b, int n, unsigned t, const uint8_t *pat, int len, bool *found) {
    auto *p = GetIO();
    if (!p && found) *found = false;
    return p ? p->ReadUntilPattern(b, n, t, pat, len, found) : -1;
  }
  virtual int ReadFully(uint8_t *b, int n, unsigned t) { auto *p = GetIO(); return p ? p->ReadFully(b, n, t) : -1; }
  virtual int WriteFully(const uint8_t *b, int n, unsigned t) { auto *p = GetIO(); return p ? p->WriteFully(b, n, t) : -1; }
  virtual int Query(const uint8_t *cmd, int len, unsigned t) { auto *p = GetIO(); return p ? p->Query(cmd, len, t) : -1; }
  virtual int WriteThenRead(const uint8_t *cmd, int len, uint8_t *reply, int replyLen, unsigned t) {
    auto *p = GetIO();
    return p ? p->WriteThenRead(cmd, len, reply, replyLen, t) : -1;
  }
  virtual void SetReceivedCallback(ReceivedCallback fn, void *user) { if (auto *p = GetIO()) p->SetReceivedCallback(fn, user); }
  virtual void SetWrittenCallback(WrittenCallback fn, void *user) { if (auto *p = GetIO()) p->SetWrittenCallback(fn, user); }
  virtual void SetClosedCallback(ClosedCallback fn, void *user) { if (auto *p = GetIO()) p->SetClosedCallback(fn, user); }

 private:
  std::atomic<VqIO *> io_{nullptr};
};

}  // namespace rw
