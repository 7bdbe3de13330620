// The host's IPv4 addresses, for network discovery: one entry per address
// of every interface that is up, loopback included; "0.0.0.0" alone when
// there is none, so that discovery always has an address to work from.
#pragma once

#include "port/enumerator.h"

namespace rw {

class VqHostIPEnumerator : public VqEnumerator {};

class VqHostIPEnumerator_posix : public VqHostIPEnumerator {
 protected:
  std::vector<std::string> Entries() override;
};

}  // namespace rw
