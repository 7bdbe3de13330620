// What the tool takes from the library's port listing, network search and
// USB open (library_enumeration_sdk_*.cpp).
#pragma once

#include <QStringList>

#include <cstddef>

#include "rollwise.h"

// Names in the library's list form: zero-terminated texts one after the
// other, ended by an empty text, within `size` bytes. An unterminated last
// text is dropped.
QStringList ParsePortList(const char *buffer, size_t size);

// Serial device paths and USB printer names, as the open functions take them.
QStringList ListSerialPorts();
QStringList ListUsbPorts();

// A maintenance handle on a USB printer, or null.
JX_HANDLE OpenUsbMaintenancePort(const char *name);
