/*
 * Maps each lpN printer-class entry, in unit order, to its node under DevRoot, keeping only nodes
 * that exist.
 */
#include "port/posix/lpt_enumerator_posix.h"

namespace rw {

std::vector<std::string> VqLptEnumerator_posix::Entries() {
  // failure_ is reset on every call, so it reports only this listing.
  failure_ = {};
  std::vector<std::string> paths;
  for (const std::string &name : ClassEntries("printer", {"lp"}, &failure_)) {
    const std::string node = DevRoot() + "/" + name;
    if (NodeExists(node)) paths.push_back(node);
  }
  return paths;
}

}  // namespace rw
