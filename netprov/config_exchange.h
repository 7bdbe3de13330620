// One address, name or confirmation request to a printer, selected by its
// MAC address: sent at once and then every interval until the printer's
// confirmation arrives or the time-out has passed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rw {

// Where the request goes and how long the call may take, as the caller
// gave them.
struct ConfigTarget {
  const char *localIp;  // null or empty: any local address
  int localPort;
  const char *remoteIp;
  int remotePort;
  int intervalMs;
  int timeoutMs;
};

// True when every part of the target is usable; otherwise records why.
bool CheckConfigTarget(const ConfigTarget &target);

// 1 once the printer confirmed `request`, else 0 with the reason recorded.
// `what` names the request in those reasons ("name request"), `mac` the
// printer.
int ExchangeConfigRequest(const ConfigTarget &target, const std::vector<uint8_t> &request, const char *what,
                          const std::string &mac);

}  // namespace rw
