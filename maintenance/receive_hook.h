// Connects the maintenance packet receiver to the handles' receive path.
#pragma once

namespace rw {

// Idempotent; every new handle's maintenance state makes sure of it, so no
// program that opens a handle can miss it.
void InstallMaintenanceReceiver();

}  // namespace rw
