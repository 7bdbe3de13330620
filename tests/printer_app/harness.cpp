/*
 * Runs the printer application as a child process and talks to it the way clients do: ipptool
 * scripts for print and cancel requests, libcups for polling job and printer attributes, and HTTP
 * for web pages. AppProcess starts the binary on port 0 and learns the real port from its stdout.
 * PrinterUri then builds the IPP addresses that the request helpers take. The virtual printer's
 * JSON render lines are gathered and picked apart with JsonField, and its PNG output is read back
 * into Grey pictures. stb_image and libcups raster write the input documents the tests send.
 */
#include "printer_app/harness.h"

#include <cups/cups.h>
#include <cups/raster.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace apptest {

// mkdtemp replaces the XXXXXX in place, so the pattern is copied into a writable NUL-terminated
// buffer. An empty TEST_TMPDIR counts as unset, and an empty result means no folder could be made.
std::string MakeTempDir(const std::string &prefix) {
  const char *base = std::getenv("TEST_TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + ".XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  return ::mkdtemp(buffer.data()) ? std::string(buffer.data()) : std::string();
}

AppProcess::AppProcess(const std::string &dir, std::vector<std::string> args) {
  log_ = dir + "/app.log";
  std::vector<std::string> full = {std::string(ROLLWISE_BINARY_DIR) + "/printer_app/rollwise-printer-app",
                                   "--port", "0", "--state-dir", dir + "/state", "--log", log_,
                                   "--log-level", "debug"};
  full.insert(full.end(), args.begin(), args.end());
  std::vector<char *> argv;
  // argv points into the strings of `full`, which must stay alive until execv.
  for (auto &a : full) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2];
  // O_CLOEXEC keeps both pipe ends out of the new program except the one dup2'd onto stdout, since
  // dup2 clears the flag on fd 1. If pipe2 fails, the object stays not ready with no child.
  if (::pipe2(out, O_CLOEXEC) != 0) return;
  const pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before prctl took effect, the death signal would never come, so the child
    // exits instead of running on orphaned.
    if (::getppid() != parent) ::_exit(127);
    ::dup2(out[1], 1);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  std::string line;
  char c;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Reads stdout a byte at a time until "ready" or end of file. The 20 s deadline is checked
  // between bytes.
  while (std::chrono::steady_clock::now() < until && ::read(out[0], &c, 1) == 1) {
    if (c != '\n') {
      line += c;
      continue;
    }
    if (line.rfind("web http://localhost:", 0) == 0) port_ = std::atoi(line.c_str() + 21);
    // The process is ready only if a port line came before "ready". End of file or the deadline
    // leaves ready_ false.
    if (line == "ready") {
      ready_ = port_ > 0;
      break;
    }
    line.clear();
  }
  ::close(out[0]);
}

AppProcess::~AppProcess() { Stop(); }

// WNOHANG makes waitpid return 0 while the child still runs. Once the child has exited, the call
// reaps it and Alive is false.
bool AppProcess::Alive() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }

std::string AppProcess::PrinterUri(const std::string &name) const {
  return "ipp://localhost:" + std::to_string(port_) + "/ipp/print/" + name;
}

std::string AppProcess::Log() const {
  std::ifstream in(log_);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Returns the child's exit code, or -1 when it was killed by a signal or never started. Clearing
// pid_ makes a second call, such as the one from the destructor, do nothing.
int AppProcess::Stop() {
  if (pid_ <= 0) return -1;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

IppResult Ipptool(const std::string &dir, const std::string &uri, const std::string &test,
                  const std::map<std::string, std::string> &vars) {
  // The counter gives every request in the process its own file name. The files are left in dir.
  static int counter = 0;
  const std::string file = dir + "/request-" + std::to_string(++counter) + ".test";
  std::ofstream(file) << test;
  std::string command = "ipptool -T 30 -t";
  // Each variable becomes -d 'name=value', which the test text reads as $name. The single quotes
  // keep the shell from splitting values.
  for (const auto &[k, v] : vars) command += " -d '" + k + "=" + v + "'";
  // Stderr is folded into the output so that a failure's report can be printed with the assertion.
  command += " '" + uri + "' '" + file + "' 2>&1";
  IppResult result;
  std::unique_ptr<FILE, int (*)(FILE *)> pipe(::popen(command.c_str(), "r"), ::pclose);
  if (!pipe) return result;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) result.output.append(buffer, n);
  int status = ::pclose(pipe.release());
  // ipptool exits 0 only when every STATUS and EXPECT in the test held.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

int PrintFile(const std::string &dir, const std::string &uri, const std::string &file, const std::string &format,
              const std::map<std::string, std::string> &attributes) {
  std::string extra;
  // Each typed value splits at its first space into the IPP value tag and the value:
  // {"print-quality", "enum 5"} gives "  ATTR enum print-quality 5".
  for (const auto &[name, typed_value] : attributes) {
    const size_t space = typed_value.find(' ');
    extra += "  ATTR " + typed_value.substr(0, space) + " " + name + " " + typed_value.substr(space + 1) + "\n";
  }
  const std::string test =
      "{\n  NAME \"print-job\"\n  OPERATION Print-Job\n  GROUP operation-attributes-tag\n"
      "  ATTR charset attributes-charset utf-8\n  ATTR naturalLanguage attributes-natural-language en\n"
      "  ATTR uri printer-uri $uri\n  ATTR name requesting-user-name tester\n"
      "  ATTR mimeMediaType document-format \"" + format + "\"\n" +
      (extra.empty() ? "" : "  GROUP job-attributes-tag\n" + extra) +
      "  FILE \"" + file + "\"\n  STATUS successful-ok\n  EXPECT job-id\n  DISPLAY job-id\n}\n";
  IppResult result = Ipptool(dir, uri, test);
  // DISPLAY job-id makes ipptool print "job-id (integer) = N", and 19 is that prefix's length, so
  // atoi reads N. A failed request or a missing line gives 0.
  size_t at = result.output.find("job-id (integer) = ");
  return result.exit_code == 0 && at != std::string::npos ? std::atoi(result.output.c_str() + at + 19) : 0;
}

namespace {

// One IPP request with libcups, for polling: the response or null.
ipp_t *Request(const std::string &uri, ipp_op_t op, int job_id, std::vector<const char *> wanted) {
  // The uri is split so that the connection goes to its host and port, and the request to its
  // resource path such as /ipp/print/receipt.
  char scheme[32], user[64], host[256], resource[256];
  int port = 0;
  httpSeparateURI(HTTP_URI_CODING_ALL, uri.c_str(), scheme, sizeof scheme, user, sizeof user, host, sizeof host,
                  &port, resource, sizeof resource);
  std::unique_ptr<http_t, void (*)(http_t *)> http(
      httpConnect2(host, port, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr), httpClose);
  if (!http) return nullptr;
  ipp_t *request = ippNewRequest(op);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  // A job_id of 0 leaves job-id out, as printer requests need.
  if (job_id) ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job_id);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, "tester");
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", static_cast<int>(wanted.size()),
                nullptr, wanted.data());
  // cupsDoRequest frees the request. It returns the response, which the caller must ippDelete, or
  // null on failure.
  return cupsDoRequest(http.get(), request, resource);
}

std::vector<std::string> Keywords(ipp_t *response, const char *name) {
  std::vector<std::string> values;
  // IPP_TAG_ZERO matches any value tag. A null response or a missing attribute gives an empty
  // list.
  if (ipp_attribute_t *attr = response ? ippFindAttribute(response, name, IPP_TAG_ZERO) : nullptr)
    for (int i = 0; i < ippGetCount(attr); ++i) values.emplace_back(ippGetString(attr, i, nullptr));
  return values;
}

}  // namespace

JobInfo GetJob(const std::string &uri, int job_id) {
  JobInfo info;
  std::unique_ptr<ipp_t, void (*)(ipp_t *)> response(
      Request(uri, IPP_OP_GET_JOB_ATTRIBUTES, job_id, {"job-state", "job-state-message", "job-state-reasons"}),
      ippDelete);
  // Without a response, the state stays 0, which is no IPP job state, so WaitForJob keeps polling.
  if (!response) return info;
  if (ipp_attribute_t *state = ippFindAttribute(response.get(), "job-state", IPP_TAG_ENUM))
    info.state = ippGetInteger(state, 0);
  if (ipp_attribute_t *message = ippFindAttribute(response.get(), "job-state-message", IPP_TAG_TEXT))
    info.message = ippGetString(message, 0, nullptr);
  info.reasons = Keywords(response.get(), "job-state-reasons");
  return info;
}

// Polls every 50 ms and returns as soon as the state is one of `states`. Otherwise it returns the
// last info once the deadline has passed, so callers must check the state themselves.
JobInfo WaitForJob(const std::string &uri, int job_id, std::vector<int> states, int timeout_ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  JobInfo info;
  for (;;) {
    info = GetJob(uri, job_id);
    for (int s : states)
      if (info.state == s) return info;
    if (std::chrono::steady_clock::now() >= until) return info;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

std::vector<std::string> PrinterReasons(const std::string &uri) {
  std::unique_ptr<ipp_t, void (*)(ipp_t *)> response(
      Request(uri, IPP_OP_GET_PRINTER_ATTRIBUTES, 0, {"printer-state-reasons"}), ippDelete);
  return Keywords(response.get(), "printer-state-reasons");
}

bool Has(const std::vector<std::string> &list, const std::string &value) {
  for (const auto &v : list)
    if (v == value) return true;
  return false;
}

std::vector<std::string> WaitForRenders(rwtest::VPrinterProcess &printer, size_t count, int timeout_ms) {
  std::vector<std::string> renders;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (renders.size() < count && std::chrono::steady_clock::now() < until)
    for (const std::string &line : printer.MoreLines(100))
      if (line.rfind("{\"job\":", 0) == 0) renders.push_back(line);
  return renders;
}

// A quoted value is returned without its quotes, and an unquoted one up to the next comma or
// closing brace. For {"job":3,"height":812}, key "height" gives "812"; a missing key gives "".
std::string JsonField(const std::string &line, const std::string &key) {
  const std::string tag = "\"" + key + "\":";
  size_t at = line.find(tag);
  if (at == std::string::npos) return "";
  at += tag.size();
  if (line[at] == '"') {
    size_t end = line.find('"', at + 1);
    return line.substr(at + 1, end - at - 1);
  }
  size_t end = line.find_first_of(",}", at);
  return line.substr(at, end - at);
}

// The rectangle is clipped to the picture, and only the pixels inside count; a pixel below 128 is
// dark. A rectangle wholly outside the picture gives 0 rather than dividing by zero.
double Grey::DarkShare(int x, int y, int w, int h) const {
  long dark = 0, all = 0;
  for (int yy = std::max(0, y); yy < std::min(height, y + h); ++yy)
    for (int xx = std::max(0, x); xx < std::min(width, x + w); ++xx, ++all)
      dark += pixels[static_cast<size_t>(yy) * width + xx] < 128;
  return all ? static_cast<double>(dark) / all : 0;
}

Grey ReadPng(const std::string &path) {
  Grey picture;
  int channels = 0;
  // Asking for 1 channel makes stb_image convert any PNG to 8-bit grey, so pixels always get
  // width*height bytes whatever the file holds.
  stbi_uc *data = stbi_load(path.c_str(), &picture.width, &picture.height, &channels, 1);
  // An unreadable file gives an empty Grey with width and height 0.
  if (!data) return Grey{};
  picture.pixels.assign(data, data + static_cast<size_t>(picture.width) * picture.height);
  stbi_image_free(data);
  return picture;
}

bool WritePng(const std::string &path, const Grey &p) {
  // The row stride equals the width, since each grey pixel is one byte.
  return stbi_write_png(path.c_str(), p.width, p.height, 1, p.pixels.data(), p.width) != 0;
}

bool WriteJpeg(const std::string &path, const Grey &p) {
  // 95 is the JPEG quality.
  return stbi_write_jpg(path.c_str(), p.width, p.height, 1, p.pixels.data(), 95) != 0;
}

bool WritePwgRaster(const std::string &path, const Grey &p, unsigned rows) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  cups_raster_t *raster = cupsRasterOpen(fd, CUPS_RASTER_WRITE_PWG);
  cups_page_header2_t header;
  // The header starts from the roll media at 8-bit grey and 203 dpi, then takes the picture's
  // width and row length.
  cupsRasterInitPWGHeader(&header, pwgMediaForPWG("roll_max_80x4000mm"), "sgray_8", 203, 203, "one-sided", nullptr);
  header.cupsWidth = static_cast<unsigned>(p.width);
  header.cupsBytesPerLine = static_cast<unsigned>(p.width);
  // Rows equal to 0, or fewer than the picture's height, write just the picture. Rows 100000 with
  // a 10-row picture writes those 10 rows, then 99990 white ones.
  header.cupsHeight = std::max(rows, static_cast<unsigned>(p.height));
  // If the raster could not be opened, ok is false and no rows are written; the fd is still
  // closed.
  bool ok = raster && cupsRasterWriteHeader2(raster, &header);
  std::vector<unsigned char> white(static_cast<size_t>(p.width), 255);
  for (unsigned y = 0; ok && y < header.cupsHeight; ++y) {
    const unsigned char *line = y < static_cast<unsigned>(p.height) ? &p.pixels[static_cast<size_t>(y) * p.width] : white.data();
    ok = cupsRasterWritePixels(raster, const_cast<unsigned char *>(line), header.cupsBytesPerLine) > 0;
  }
  if (raster) cupsRasterClose(raster);
  ::close(fd);
  return ok;
}

std::pair<int, std::string> HttpGet(int port, const std::string &path) {
  std::unique_ptr<http_t, void (*)(http_t *)> http(
      httpConnect2("localhost", port, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr), httpClose);
  if (!http) return {0, ""};
  httpClearFields(http.get());
  httpSetField(http.get(), HTTP_FIELD_HOST, ("localhost:" + std::to_string(port)).c_str());
  // Status 0 with an empty body means either the connection or the request failed.
  if (httpGet(http.get(), path.c_str()) != 0) return {0, ""};
  http_status_t status;
  // httpUpdate is called until it returns something other than 100 Continue, which is the
  // response's final status.
  while ((status = httpUpdate(http.get())) == HTTP_STATUS_CONTINUE) {
  }
  std::string body;
  char buffer[8192];
  ssize_t n;
  while ((n = httpRead2(http.get(), buffer, sizeof buffer)) > 0) body.append(buffer, static_cast<size_t>(n));
  return {static_cast<int>(status), body};
}

// The result is empty when zbarimg is missing or finds nothing. Its stderr is discarded, and the
// path is single-quoted for the shell.
std::string Zbar(const std::string &png) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE *)> pipe(::popen(("zbarimg -q '" + png + "' 2>/dev/null").c_str(), "r"),
                                              ::pclose);
  char buffer[1024];
  size_t n;
  while (pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, n);
  return out;
}

std::string PdfOfObjects(const std::vector<std::string> &objects) {
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    // Each object's byte offset is recorded before it is appended, for the xref table: the first
    // object starts at 9, just after "%PDF-1.4\n".
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  // Entry 0 is the head of the free list, so the table has objects.size()+1 entries.
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    char line[32];
    // Each xref entry is exactly 20 bytes: a 10-digit offset, a space, a 5-digit generation, a
    // space, n, a space and a newline.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    pdf += line;
  }
  // /Root 1 0 R makes object 1 the catalogue, and startxref gives the byte offset of the "xref"
  // line.
  return pdf + "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
}

}  // namespace apptest
