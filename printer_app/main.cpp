// rollwise-printer-app: every printer the SDK opens, as an IPP Everywhere
// printer on localhost, with PAPPL's web interface.
#include "printer_app/app_options.h"
#include "printer_app/devices.h"
#include "printer_app/drivers.h"
#include "printer_app/filters.h"

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pappl/pappl.h>
#include <rollwise.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

using printer_app::AppOptions;

// A free loopback port, for --port 0.
int FreeLoopbackPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  ::close(fd);
  return port;
}

bool MakePrivateDir(const std::string &path) {
  std::string partial;
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      partial = path.substr(0, i);
      if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
  }
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

pappl_loglevel_t LogLevel(const std::string &name) {
  if (name == "error") return PAPPL_LOGLEVEL_ERROR;
  if (name == "warn") return PAPPL_LOGLEVEL_WARN;
  if (name == "debug") return PAPPL_LOGLEVEL_DEBUG;
  return PAPPL_LOGLEVEL_INFO;
}

struct StateFile {
  std::string path;
};

bool SaveState(pappl_system_t *system, void *data) {
  return papplSystemSaveState(system, static_cast<StateFile *>(data)->path.c_str());
}

// Documents sent as application/octet-stream: PDF is recognised here, the
// rest by PAPPL.
const char *SniffFormat(const unsigned char *header, size_t size, void *) {
  if (size >= 5 && std::memcmp(header, "%PDF-", 5) == 0) return "application/pdf";
  return nullptr;
}

// An --add printer: created, or re-created where its driver or device changed.
bool AddPrinter(pappl_system_t *system, const printer_app::PrinterToAdd &wanted) {
  const std::string resource = "/ipp/print/" + wanted.name;
  if (pappl_printer_t *existing = papplSystemFindPrinter(system, resource.c_str(), 0, nullptr)) {
    const char *uri = papplPrinterGetDeviceURI(existing), *driver = papplPrinterGetDriverName(existing);
    if (uri && driver && wanted.uri == uri && wanted.driver == driver) return true;
    papplPrinterDelete(existing);
  }
  pappl_printer_t *printer =
      papplPrinterCreate(system, 0, wanted.name.c_str(), wanted.driver.c_str(), nullptr, wanted.uri.c_str());
  if (!printer) {
    std::fprintf(stderr, "rollwise-printer-app: could not add printer '%s': %s\n", wanted.name.c_str(),
                 std::strerror(errno));
    return false;
  }
  return true;
}

void PrintPrinterLine(pappl_printer_t *printer, void *data) {
  const int port = *static_cast<int *>(data);
  std::printf("printer %s ipp://localhost:%d/ipp/print/%s\n", papplPrinterGetName(printer), port,
              papplPrinterGetName(printer));
}

}  // namespace

int main(int argc, char **argv) {
  std::string why;
  auto parsed = printer_app::ParseAppOptions(argc, argv, &why);
  if (!parsed) {
    std::fprintf(stderr, "rollwise-printer-app: %s\n%s", why.c_str(), printer_app::AppUsage());
    return 2;
  }
  const AppOptions &options = *parsed;
  if (options.help) {
    std::fputs(printer_app::AppUsage(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("rollwise-printer-app %s\n", JX_Library_Version());
    return 0;
  }

  // Each job runs on a thread of its own and decodes pictures of a few MiB.
  // A fixed mmap threshold hands such buffers back to the system when a job
  // ends, and two heaps keep the threads from each growing one of their own,
  // so the resident size stays flat over days of jobs.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  mallopt(M_ARENA_MAX, 2);

  // PAPPL advertises its printers with DNS-SD through the Avahi daemon on the
  // system bus. The application listens on localhost only, so an
  // advertisement would point other machines at a printer they cannot
  // reach: the bus is pointed nowhere, and nothing is advertised.
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/dnssd-off", 1);

  if (!MakePrivateDir(options.state_dir) || !MakePrivateDir(options.state_dir + "/spool")) {
    std::fprintf(stderr, "rollwise-printer-app: cannot make the state folder %s: %s\n", options.state_dir.c_str(),
                 std::strerror(errno));
    return 1;
  }
  int port = options.port ? options.port : FreeLoopbackPort();
  const std::string spool = options.state_dir + "/spool";
  // Multiple printers, the web pages, no raw-socket listeners (they would
  // listen beyond loopback) and no TLS: everything stays on this machine.
  const pappl_soptions_t system_options = PAPPL_SOPTIONS_MULTI_QUEUE | PAPPL_SOPTIONS_WEB_INTERFACE |
                                          PAPPL_SOPTIONS_WEB_LOG | PAPPL_SOPTIONS_NO_TLS;
  std::unique_ptr<pappl_system_t, void (*)(pappl_system_t *)> system(
      papplSystemCreate(system_options, "Rollwise Printer App", port, "_print,_universal", spool.c_str(),
                        options.log.c_str(), LogLevel(options.log_level), nullptr, false),
      papplSystemDelete);
  if (!system) {
    std::fprintf(stderr, "rollwise-printer-app: could not create the printer system\n");
    return 1;
  }
  papplSystemSetHostName(system.get(), "localhost");
  if (!papplSystemAddListeners(system.get(), "localhost")) {
    std::fprintf(stderr, "rollwise-printer-app: cannot listen on localhost:%d (in use?)\n", port);
    return 1;
  }
  printer_app::SetPrinterDrivers(system.get());
  printer_app::AddDeviceSchemes();
  printer_app::AddFilters(system.get());
  papplSystemSetMIMECallback(system.get(), SniffFormat, nullptr);
  papplSystemSetFooterHTML(system.get(), "Rollwise printer application");
  pappl_version_t version{};
  std::snprintf(version.name, sizeof version.name, "rollwise");
  std::snprintf(version.sversion, sizeof version.sversion, "%s", JX_Library_Version());
  version.version[0] = ROLLWISE_VERSION_MAJOR;
  version.version[1] = ROLLWISE_VERSION_MINOR;
  version.version[2] = ROLLWISE_VERSION_PATCH;
  papplSystemSetVersions(system.get(), 1, &version);

  StateFile state{options.state_dir + "/state"};
  papplSystemLoadState(system.get(), state.path.c_str());
  for (const auto &printer : options.printers)
    if (!AddPrinter(system.get(), printer)) return 1;
  papplSystemSetSaveCallback(system.get(), SaveState, &state);

  std::printf("web http://localhost:%d/\n", port);
  papplSystemIteratePrinters(system.get(), PrintPrinterLine, &port);
  std::printf("ready\n");
  std::fflush(stdout);
  papplSystemRun(system.get());
  return 0;
}
