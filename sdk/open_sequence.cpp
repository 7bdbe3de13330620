#include "sdk/open_sequence.h"

#include <string>

#include "base/last_error.h"
#include "port/library_threads.h"
#include "sdk/events.h"
#include "sdk/received_handler.h"
#include "sdk/registry.h"
#include "sdk/status_push.h"

namespace rw {
namespace {

// Attach runs inside the open, on the opener's thread.
bool Attach(void *token) {
  HandleRef h(token);
  if (!h) return false;
  VqIO *port = h->Active();
  if (!ReplayEarlyBytes(*h)) port->SetReceivedCallback(&OnPortReceived, token);
  port->SetWrittenCallback(&OnPortWritten, token);
  return h->statusPushMode == 0 || RunStatusPushHandshake(*h);
}

// The automatic close, on its own thread: tells subscribers, then drops
// the open's reference so the handle ends without a call.
void StartAutomaticClose(std::shared_ptr<PendingEvents> pending, void *token) {
  bool started = StartLibraryThread([pending, token] {
    GlobalEvents().closed.Fire(token);
    pending->ClosedDelivered();
    HandleRef h(token);
    if (!h) return;
    h->Active()->Close();
    DropOpenReference(*h);
  });
  if (!started) pending->ClosedDelivered();  // nothing will fire: nobody waits for it
}

// The port's closed callback, on whatever thread closed it. `user` is the
// handle object: the port belongs to it and every close of the port runs
// while the handle stands.
void OnPortClosed(void *user) {
  auto *h = static_cast<Handle *>(user);
  if (void *token = h->pending->PortClosed()) StartAutomaticClose(h->pending, token);
}

// Called right after the port opened, before anyone holds a token: from
// here on no close of the port goes unseen, even one that already
// happened (the device dropped the link during the open).
void WatchForClose(Handle &h) {
  h.pending->Arm();
  VqIO *port = h.Active();
  port->SetClosedCallback(&OnPortClosed, &h);
  if (!port->IsOpened()) OnPortClosed(&h);
}

// An open that fails after its port opened closes it silently and at
// once: the caller never got the handle, and a printer that never answered
// the handshake is owed no goodbye.
void AbandonOpen(Handle &h) {
  h.pending->Disarm();
  AbandonEarlyBytes(h);
  h.Active()->SetCloseAtOnce();
  h.Active()->Close();
}

}  // namespace

void *RunOpenSequence(const OpenRequest &request) {
  auto handle = std::make_unique<Handle>();
  if (!request.openPort || !request.openPort(*handle) || !handle->port) {
    SetLastErrorIfNone(ROLLWISE_E_OPEN_FAILED, "the port did not open");
    return nullptr;
  }
  handle->WatchPortState(*handle->port);
  if (request.announced) WatchForClose(*handle);
  if (request.afterOpen) request.afterOpen(*handle);
  handle->kind = request.kind;
  handle->statusPushMode = request.statusPushMode;

  void *token = Registry::Instance().Register(handle);
  if (token == nullptr) {
    SetLastError(ROLLWISE_E_REGISTRY_FULL, "all %d handles are in use; close one before opening another",
                 Registry::kEntries);
    AbandonOpen(*handle);
    return nullptr;  // `handle` still owns the object and destroys it
  }
  // The handle stays pinned until the open is done, whoever closes it.
  HandleRef h(token);
  if (h->pending->Registered(token)) StartAutomaticClose(h->pending, token);
  if (!Attach(token)) {
    AbandonOpen(*h);
    DropOpenReference(*h);
    return nullptr;
  }
  return token;
}

void *RefuseUnnamedOpen(const char *what, const char *name) {
  SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "%s is %s", what, name ? "empty" : "null");
  return nullptr;
}

void *FinishPortOpen(void *token, const char *name) {
  std::shared_ptr<PendingEvents> pending;
  if (token) {
    HandleRef h(token);
    if (h) pending = h->pending;
  }
  // Subscribers hear of the open on their own thread; the open never waits
  // for them. The open-failed callbacks find the open's reason as their
  // thread's own.
  std::string nameCopy = name ? name : "";
  bool started = StartLibraryThread([token, nameCopy = std::move(nameCopy), pending,
                                     reason = token ? Reason{} : CurrentReason()] {
    if (token) {
      GlobalEvents().opened.Fire(token, nameCopy.c_str());
    } else {
      AdoptReason(reason);
      GlobalEvents().openFailed.Fire(static_cast<void *>(nullptr), nameCopy.c_str());
    }
    if (pending) pending->OpenAnnounced();
  });
  if (!started && pending) pending->OpenAnnounced();
  return token;
}

}  // namespace rw
