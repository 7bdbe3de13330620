// The Windows lists: serial ports from the registry, parallel ports from
// the DOS device names, USB printer interfaces from SetupAPI, and the
// host's IPv4 addresses from GetAdaptersAddresses.
#pragma once

#include <string>

#include "port/enumerator.h"

namespace rw {

// An enumerator that keeps why its list could not be read.
class ListingWithFailure_win32 : public VqEnumerator {
 public:
  std::string FailureReason() const override { return failure_; }

 protected:
  std::string failure_;
};

class VqComEnumerator_win32 : public ListingWithFailure_win32 {
 protected:
  std::vector<std::string> Entries() override;
};

class VqLptEnumerator_win32 : public ListingWithFailure_win32 {
 protected:
  std::vector<std::string> Entries() override;
};

class VqUsbVidPidEnumerator_win32 : public ListingWithFailure_win32 {
 protected:
  std::vector<std::string> Entries() override;
};

class VqUsbPathEnumerator_win32 : public ListingWithFailure_win32 {
 protected:
  std::vector<std::string> Entries() override;
};

class VqHostIPEnumerator_win32 : public VqEnumerator {
 protected:
  std::vector<std::string> Entries() override;
};

}  // namespace rw
