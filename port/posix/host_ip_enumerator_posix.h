// The host's IPv4 addresses, for network discovery: one entry per address
// of every interface that is up, loopback included; "0.0.0.0" alone when
// there is none, so that discovery always has an address to work from.
// Discovery is not part of this release; until it is, only the tests use
// this, so that its list format is settled before its first caller.
#pragma once

#include "port/enumerator.h"

namespace rw {

class VqHostIPEnumerator : public VqEnumerator {};

class VqHostIPEnumerator_posix : public VqHostIPEnumerator {
 protected:
  std::vector<std::string> Entries() override;
};

}  // namespace rw
