/*
 * Registers PAPPL device schemes for socket, usb and serial whose callbacks drive printers through
 * the rollwise SDK, and blanks the dnssd and snmp schemes. OpenDevice parses the URI, opens an SDK
 * handle with status push on, and stores a heap Link as the PAPPL device's data. The global
 * `links` set records every live Link, and each callback goes through OurLink, so only pointers
 * found there are used. The SDK's written event adds byte counts to the matching Link for
 * BytesWritten. The list callbacks turn SDK network, USB and serial enumerations into URIs through
 * the device_uri helpers.
 */
#include "printer_app/devices.h"

#include "printer_app/device_uri.h"
#include "printer_app/status_map.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace printer_app {
namespace {

// A write may wait this long while the printer's buffer is full; a printer
// that takes nothing for a minute has stopped.
constexpr int kWriteTimeoutMs = 60000;
// Connection wait for socket printers, passed to JX_Port_OpenTcp.
constexpr int kConnectTimeoutMs = 5000;
// How long the network search listens for printers.
constexpr unsigned kSearchMs = 1500;

// One open SDK handle; `written` sums the byte counts the SDK's written event reports for it.
struct Link {
  JX_HANDLE handle = nullptr;
  std::atomic<uint64_t> written{0};
};

// The links these schemes opened: PAPPL hands every scheme's devices to the
// same job code, and only these carry an SDK handle.
std::mutex links_mutex;
// Holds raw pointers. Ownership stays with the PAPPL device data until CloseDevice takes it back
// into a unique_ptr.
std::set<Link *> links;

// A data pointer not in the set, such as null or data some other scheme stored, gives nullptr, so
// every shared callback refuses it.
Link *OurLink(pappl_device_t *device) {
  auto *link = static_cast<Link *>(papplDeviceGetData(device));
  std::lock_guard lock(links_mutex);
  return links.count(link) ? link : nullptr;
}

std::string LastReason() { return rollwise_last_error_message(); }

bool OpenDevice(pappl_device_t *device, const char *uri, const char * /*name*/) {
  std::string why;
  // A null URI is parsed as empty text, which fails with the unknown-scheme message.
  auto address = ParseDeviceUri(uri ? uri : "", &why);
  if (!address) {
    papplDeviceError(device, "%s", why.c_str());
    return false;
  }
  JX_HANDLE handle = nullptr;
  // Every kind opens with status push on; DeviceStatus, DeviceSupplies and DeviceId read the
  // pushed status.
  switch (address->kind) {
    case DeviceKind::Network:
      handle = JX_Port_OpenTcp(nullptr, address->host.c_str(), address->port, kConnectTimeoutMs,
                               ROLLWISE_STATUS_PUSH_ON);
      break;
    case DeviceKind::Usb:
      handle = JX_Port_OpenUsb(address->name.c_str(), ROLLWISE_STATUS_PUSH_ON);
      break;
    case DeviceKind::Serial: {
      const SerialSettings &s = address->serial;
      handle = JX_Port_OpenCom(address->name.c_str(), s.baud, s.data_bits, s.parity, s.stop_bits, s.flow,
                               ROLLWISE_STATUS_PUSH_ON);
      break;
    }
  }
  // On failure the SDK's last error message becomes the PAPPL device error.
  if (!handle) {
    papplDeviceError(device, "%s", LastReason().c_str());
    return false;
  }
  // The handle's default write timeout is the same minute that WriteDevice passes on each write.
  JX_Port_SetDefaultWriteTimeout(handle, kWriteTimeoutMs);
  auto link = std::make_unique<Link>();
  link->handle = handle;
  {
    std::lock_guard lock(links_mutex);
    links.insert(link.get());
  }
  // release hands ownership to the device data; CloseDevice reclaims it.
  papplDeviceSetData(device, link.release());
  return true;
}

void CloseDevice(pappl_device_t *device) {
  // Once in the unique_ptr, the Link is freed when this returns, after its handle is closed.
  std::unique_ptr<Link> link(OurLink(device));
  if (!link) return;
  {
    std::lock_guard lock(links_mutex);
    // Once erased, OurLink and CountWritten no longer reach this Link, before its memory goes.
    links.erase(link.get());
  }
  papplDeviceSetData(device, nullptr);
  JX_Port_Close(link->handle);
}

ssize_t ReadDevice(pappl_device_t *device, void *buffer, size_t bytes) {
  Link *link = OurLink(device);
  if (!link) return -1;
  // Reads at most 64 KiB per call with a one-second wait; any negative SDK count becomes -1.
  int count = JX_Port_Read(link->handle, buffer, static_cast<int>(std::min<size_t>(bytes, 65536)), 1000);
  return count < 0 ? -1 : count;
}

ssize_t WriteDevice(pappl_device_t *device, const void *buffer, size_t bytes) {
  Link *link = OurLink(device);
  if (!link) return -1;
  const auto *data = static_cast<const unsigned char *>(buffer);
  size_t done = 0;
  while (done < bytes) {
    // Writes in pieces of at most 1 MiB, so each length fits the SDK's int count. Each piece must
    // go out whole within kWriteTimeoutMs; otherwise the entire call returns -1, even if earlier
    // pieces went out.
    int chunk = static_cast<int>(std::min<size_t>(bytes - done, 1 << 20));
    int written = JX_Port_Write(link->handle, data + done, chunk, kWriteTimeoutMs);
    if (written != chunk) {
      papplDeviceError(device, "%s", LastReason().c_str());
      return -1;
    }
    done += static_cast<size_t>(chunk);
  }
  return static_cast<ssize_t>(bytes);
}

pappl_preason_t DeviceStatus(pappl_device_t *device) {
  Link *link = OurLink(device);
  if (!link) return PAPPL_PREASON_OFFLINE;
  uint64_t error = 0, info = 0;
  // The printer counts as alive only when a pushed status has arrived (non-zero time) and the SDK
  // still calls the connection valid.
  bool alive = ReadPushedStatus(link->handle, &error, &info) && JX_Port_IsConnectionValid(link->handle);
  return ConditionFromStatus(error, info, alive).reasons;
}

int DeviceSupplies(pappl_device_t *device, int max_supplies, pappl_supply_t *supplies) {
  Link *link = OurLink(device);
  if (!link || max_supplies < 1) return 0;
  uint64_t error = 0, info = 0;
  // Unlike DeviceStatus, supplies skip the connection check and use only whether a pushed status
  // exists.
  bool alive = ReadPushedStatus(link->handle, &error, &info);
  // Exactly one supply, the paper roll, is reported, whatever max_supplies above 1 allows; its
  // level comes from the status mapping.
  supplies[0] = pappl_supply_t{};
  supplies[0].color = PAPPL_SUPPLY_COLOR_NO_COLOR;
  // strncpy stops one byte short of the field, and the zeroed struct supplies the terminator.
  std::strncpy(supplies[0].description, "Paper roll", sizeof supplies[0].description - 1);
  supplies[0].is_consumed = true;
  supplies[0].level = ConditionFromStatus(error, info, alive).paper_level;
  supplies[0].type = PAPPL_SUPPLY_TYPE_OTHER;
  return 1;
}

// The IEEE 1284 device ID names the roll width the printer reports, so that
// the right driver is picked when a printer is added with "auto".
char *DeviceId(pappl_device_t *device, char *buffer, size_t size) {
  Link *link = OurLink(device);
  if (!link || size == 0) return nullptr;
  int dpi = 0, width_mm = 0, dots_per_mm = 0;
  // Gives the printer up to 1.5 s to send a first status before the resolution is read. The result
  // is not checked, so width_mm may stay 0.
  WaitForFirstStatus(link->handle, 1500);
  JX_Printer_GetPrinterResolutionInfo(link->handle, &dpi, &width_mm, &dots_per_mm);
  // Widths from 1 to 48 mm name the 58mm model. 0 (no width read) and anything wider, such as 72,
  // name the 80mm model.
  const char *model = width_mm > 0 && width_mm <= 48 ? "Receipt Printer 58mm" : "Receipt Printer 80mm";
  std::snprintf(buffer, size, "MFG:Rollwise;MDL:%s;CLS:PRINTER;", model);
  return buffer;
}

struct Found {
  std::string info, uri, id;
};

// Stops at the first callback that returns true, and then returns true itself.
bool Report(const std::vector<Found> &found, pappl_device_cb_t cb, void *data) {
  for (const Found &f : found)
    if (cb(f.info.c_str(), f.uri.c_str(), f.id.c_str(), data)) return true;
  return false;
}

// State shared by the network search callbacks: the mutex guards found and seen, and seen holds
// the IPs already listed.
struct Search {
  std::mutex mutex;
  std::vector<Found> found;
  std::set<std::string> seen;
};

void OnNetPrinter(const char *, const char *mac, const char *ip, const char *name, void *priv) {
  auto *search = static_cast<Search *>(priv);
  std::lock_guard lock(search->mutex);
  // Answers without an IP, or from an IP already listed, are dropped.
  if (!ip || !search->seen.insert(ip).second) return;
  // The printer's name labels the entry, or the IP when no name came.
  std::string label = name && *name ? name : ip;
  search->found.push_back({label + " (" + ip + ")", NetworkUri(ip, ROLLWISE_TCP_PRINT_PORT),
                           std::string("MFG:Rollwise;MDL:Network Printer;SN:") + (mac ? mac : "") + ";"});
}

bool ListNetwork(pappl_device_cb_t cb, void *data, pappl_deverror_cb_t, void *) {
  Search search;
  // The search calls OnNetPrinter for each printer it finds; found is reported only after this
  // call returns.
  JX_Port_EnumNetPrinter(kSearchMs, nullptr, OnNetPrinter, &search);
  return Report(search.found, cb, data);
}

// The SDK's port lists: zero-terminated texts ending with an empty one.
std::vector<std::string> PortList(int (*list)(char *, int, int *)) {
  int needed = 0;
  // The first call asks only for the size; the buffer then gets two bytes beyond it.
  list(nullptr, 0, &needed);
  if (needed <= 0) return {};
  std::vector<char> buffer(static_cast<size_t>(needed) + 2);
  int count = list(buffer.data(), static_cast<int>(buffer.size()), nullptr);
  std::vector<std::string> names;
  const char *p = buffer.data();
  // Stops at the count the SDK returned or at the first empty text, whichever comes first.
  for (int i = 0; i < count && *p; ++i) {
    names.emplace_back(p);
    p += names.back().size() + 1;
  }
  return names;
}

bool ListUsb(pappl_device_cb_t cb, void *data, pappl_deverror_cb_t, void *) {
  // Identifier names first, then the device paths in the same order.
  std::vector<std::string> names = PortList(JX_Port_EnumUsb);
  // Entry i of the first half and entry half+i describe the same printer; with an odd count the
  // last entry is left out.
  size_t half = names.size() / 2;
  std::vector<Found> found;
  for (size_t i = 0; i < half; ++i) {
    auto uri = UsbUri(names[i]);
    // If the identifier name does not convert, the device path is tried instead.
    if (!uri) uri = UsbUri(names[half + i]);
    // Devices whose names convert in neither form are not listed.
    if (uri) found.push_back({"USB printer " + names[i] + " (" + names[half + i] + ")", *uri, "MFG:Rollwise;CLS:PRINTER;"});
  }
  return Report(found, cb, data);
}

bool ListSerial(pappl_device_cb_t cb, void *data, pappl_deverror_cb_t, void *) {
  std::vector<Found> found;
  for (const std::string &path : PortList(JX_Port_EnumCom))
    found.push_back({"Serial port " + path, SerialUri(path), "MFG:Rollwise;CLS:PRINTER;"});
  return Report(found, cb, data);
}

// The written event fires for every handle of the process, on the thread
// that wrote: it counts the bytes of the links opened here.
void CountWritten(JX_HANDLE handle, const unsigned char *, int count, void *) {
  // The handle is matched under links_mutex, so handles not opened here add nothing; negative
  // counts add nothing either.
  std::lock_guard lock(links_mutex);
  for (Link *link : links)
    if (link->handle == handle) link->written += static_cast<uint64_t>(std::max(count, 0));
}

// Lists no devices, so these schemes contribute nothing to a search.
bool ListNothing(pappl_device_cb_t, void *, pappl_deverror_cb_t, void *) { return false; }

// Any open through these schemes fails, and the error names the accepted schemes.
bool RefuseOpen(pappl_device_t *device, const char *uri, const char *) {
  papplDeviceError(device, "'%s' is not a printer this application drives: use socket://HOST:9100, usb:// or serial://",
                   uri ? uri : "");
  return false;
}

}  // namespace

void AddDeviceSchemes() {
  // Registered before the schemes, so writes on every link opened later are counted.
  JX_Port_AddOnPortWrittenEvent(CountWritten, nullptr);
  papplDeviceAddScheme2("socket", PAPPL_DEVTYPE_SOCKET, ListNetwork, OpenDevice, CloseDevice, ReadDevice,
                        WriteDevice, DeviceStatus, DeviceSupplies, DeviceId);
  papplDeviceAddScheme2("usb", PAPPL_DEVTYPE_USB, ListUsb, OpenDevice, CloseDevice, ReadDevice, WriteDevice,
                        DeviceStatus, DeviceSupplies, DeviceId);
  papplDeviceAddScheme2("serial", PAPPL_DEVTYPE_CUSTOM_LOCAL, ListSerial, OpenDevice, CloseDevice, ReadDevice,
                        WriteDevice, DeviceStatus, DeviceSupplies, DeviceId);
  // PAPPL's DNS-SD and SNMP searches find printers it would drive with its
  // own socket code, without the SDK's status and print confirmation: they
  // list nothing here (and the SNMP one would broadcast on every network).
  for (const char *scheme : {"dnssd", "snmp"})
    papplDeviceAddScheme(scheme, scheme[0] == 'd' ? PAPPL_DEVTYPE_DNS_SD : PAPPL_DEVTYPE_SNMP, ListNothing,
                         RefuseOpen, CloseDevice, ReadDevice, WriteDevice, DeviceStatus, nullptr);
}

JX_HANDLE DeviceHandle(pappl_device_t *device) {
  // A null device, or one whose data is not a Link from the set, gives a null handle.
  Link *link = device ? OurLink(device) : nullptr;
  return link ? link->handle : nullptr;
}

// Returns 0 both for a link with nothing written and for a handle not in the set.
uint64_t BytesWritten(JX_HANDLE handle) {
  std::lock_guard lock(links_mutex);
  for (const Link *link : links)
    if (link->handle == handle) return link->written;
  return 0;
}

bool ReadPushedStatus(JX_HANDLE handle, uint64_t *error, uint64_t *info) {
  uint64_t time_ms = 0;
  // Time 0 means no status packet has arrived yet; the result is then false even though error and
  // info may have been written.
  if (!JX_Printer_GetPrinterStatusInfo(handle, error, info, &time_ms)) return false;
  return time_ms != 0;
}

// Polls every 10 ms until a first pushed status arrives. It returns false once the deadline passes
// or the port is no longer open.
bool WaitForFirstStatus(JX_HANDLE handle, int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  uint64_t error = 0, info = 0;
  while (!ReadPushedStatus(handle, &error, &info)) {
    if (!JX_Port_IsOpened(handle) || std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace printer_app
