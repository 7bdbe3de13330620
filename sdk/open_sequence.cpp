#include "sdk/open_sequence.h"

#include <atomic>
#include <string>
#include <thread>

#include "sdk/events.h"
#include "sdk/received_handler.h"
#include "sdk/status_push.h"
#include "sdk/registry.h"

namespace rw {
namespace {

std::atomic<HandshakeFn> g_handshake{&RunStatusPushHandshake};

// Attach runs inside the open, on the opener's thread.
bool Attach(void *token) {
  HandleRef h(token);
  if (!h) return false;
  VqIO *port = h->Active();
  if (!ReplayEarlyBytes(*h)) port->SetReceivedCallback(&OnPortReceived, token);
  port->SetWrittenCallback(&OnPortWritten, token);
  h->pos.SetIO(port);
  h->label.SetIO(port);
  h->settings.SetIO(port);
  h->pos.SetWriteTimeout(VqPrinter::kTimeoutAfterOpen);
  h->label.SetWriteTimeout(VqPrinter::kTimeoutAfterOpen);
  if (h->statusPushMode == 0) return true;
  HandshakeFn handshake = g_handshake.load();
  return handshake != nullptr && handshake(*h);
}

// Runs when the port closes itself or is closed: tells subscribers, then
// drops the open's reference so the handle ends without a call.
void OnPortClosed(void *token) {
  std::thread([token] {
    GlobalEvents().closed.Fire(token);
    HandleRef h(token);
    if (!h) return;
    h->Active()->Close();
    DropOpenReference(*h);
  }).detach();
}

}  // namespace

void SetStatusPushHandshake(HandshakeFn fn) { g_handshake.store(fn); }

void *RunOpenSequence(const OpenRequest &request) {
  auto handle = std::make_unique<Handle>();
  if (!request.openPort || !request.openPort(*handle) || !handle->port) return nullptr;
  if (request.afterOpen) request.afterOpen(*handle);
  handle->kind = request.kind;

  VqIO *port = handle->Active();
  void *token = Registry::Instance().Register(handle);
  if (token == nullptr) {
    AbandonEarlyBytes(*handle);
    port->Close();
    return nullptr;  // `handle` still owns the object and destroys it
  }
  {
    HandleRef h(token);
    if (h) h->statusPushMode = request.statusPushMode;
  }
  if (!Attach(token)) {
    HandleRef h(token);
    if (h) {
      AbandonEarlyBytes(*h);
      h->Active()->Close();
      DropOpenReference(*h);
    }
    return nullptr;
  }
  return token;
}

void *FinishPortOpen(void *token, const char *name) {
  if (token) {
    HandleRef h(token);
    if (h) h->Active()->SetClosedCallback(&OnPortClosed, token);
  }
  // Subscribers hear of the open on their own thread; the open never waits
  // for them.
  std::string nameCopy = name ? name : "";
  std::thread([token, nameCopy = std::move(nameCopy)] {
    if (token)
      GlobalEvents().opened.Fire(token, nameCopy.c_str());
    else
      GlobalEvents().openFailed.Fire(static_cast<void *>(nullptr), nameCopy.c_str());
  }).detach();
  return token;
}

}  // namespace rw
