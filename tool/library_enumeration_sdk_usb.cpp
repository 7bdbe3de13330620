// The worker's USB open through the library.
#include "tool/library_enumeration.h"

JX_HANDLE OpenUsbMaintenancePort(const char *name) { return JX_Proto_OpenUsb(name); }
