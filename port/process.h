// The process the library runs in, as the platform tells it.
#pragma once

namespace rw {

// Changes in a child made by fork, where the system has one.
long ProcessId() noexcept;

}  // namespace rw
