#include "sim/print_pty_service.h"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <vector>

#include "codec/packet_codec.h"
#include "sim/maintenance_options.h"

namespace rwsim {
namespace {

// Every print pseudo-terminal answers maintenance packets from one service,
// as one printer would, replying on the line the packet came in on.
void ServeMaintenance(Context &ctx) {
  if (ctx.core.Maintenance()) return;
  std::shared_ptr<MaintenanceService> service = MakeMaintenanceService(ctx.out, "print-pty");
  ctx.core.SetMaintenanceHandler(
      [service](const rw::PacketHeader &h, const std::vector<uint8_t> &data, const MaintenanceReply &reply) {
        const auto packet = rw::BuildPacket(h.sendhead, h.cmd, h.para, data.data(), static_cast<uint32_t>(data.size()));
        std::vector<ServiceReply> replies;
        service->Feed(packet.data(), packet.size(), 0, &replies);
        for (const auto &r : replies)
          if (!r.bytes.empty()) reply(r.bytes.data(), r.bytes.size());
      });
}

}  // namespace

bool PrintPtyService::Start(std::string *error) {
  int master = -1;
  char name[256] = {};
  if (openpty(&master, &slave_, name, nullptr, nullptr) != 0) {
    *error = "openpty failed";
    return false;
  }
  // Raw on both ends: no echo, no line editing, every byte as it is.
  for (int fd : {master, slave_}) {
    termios tio{};
    tcgetattr(fd, &tio);
    cfmakeraw(&tio);
    tcsetattr(fd, TCSANOW, &tio);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  ServeMaintenance(ctx_);
  StreamSession::Config config;
  config.tag = std::string("pty ") + name;
  config.socket = false;
  config.answerMaintenance = true;
  session_ = std::make_shared<StreamSession>(ctx_, master, config, nullptr);
  ctx_.core.AddLink(session_);
  session_->Start();
  ctx_.out.Line(std::string("print-pty ") + name);
  return true;
}

void PrintPtyService::Stop() {
  if (session_) session_->Stop();
  session_.reset();
  if (slave_ >= 0) ::close(slave_);
  slave_ = -1;
}

}  // namespace rwsim
