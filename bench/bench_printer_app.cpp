// The printer application's figures against the virtual printer on
// loopback: the time from print-job to the last byte at the printer for a
// one-page receipt PDF and for a 576 x 2000 PNG, and the application's
// resident memory idle and after 100 jobs.
#include <cups/cups.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/printer_app/harness.h"

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

long ResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

unsigned Received(rwtest::VPrinterProcess &printer) {
  const std::string status = printer.Control("status");
  size_t at = status.find("received=");
  return at == std::string::npos ? 0 : static_cast<unsigned>(std::stoul(status.substr(at + 9)));
}

std::unique_ptr<http_t, void (*)(http_t *)> Connect(const std::string &uri) {
  return {httpConnect2("localhost", std::stoi(uri.substr(uri.find(':', 6) + 1)), nullptr, AF_UNSPEC,
                       HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr),
          httpClose};
}

// Waits until job `id` has ended (asking about the job, not the printer,
// whose status check would open the printer and add to its byte counts).
void WaitForJob(const std::string &uri, int id) {
  for (int i = 0; id > 0 && i < 3000; ++i) {
    auto http = Connect(uri);
    ipp_t *request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", id);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "job-state");
    ipp_t *response = http ? cupsDoRequest(http.get(), request, "/ipp/print/receipt") : nullptr;
    ipp_attribute_t *state = response ? ippFindAttribute(response, "job-state", IPP_TAG_ENUM) : nullptr;
    const bool ended = state && ippGetInteger(state, 0) >= IPP_JSTATE_CANCELED;
    ippDelete(response);
    if (ended) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

int last_job = 0;

// Sends print-job with libcups (no tool start-up in the figure); false when
// the application refused it.
bool Submit(const std::string &uri, const std::string &file, const char *format) {
  auto http = Connect(uri);
  if (!http) return false;
  ipp_t *request = ippNewRequest(IPP_OP_PRINT_JOB);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, "bench");
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, format);
  ipp_t *response = cupsDoFileRequest(http.get(), request, "/ipp/print/receipt", file.c_str());
  bool ok = response && ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING;
  ipp_attribute_t *id = response ? ippFindAttribute(response, "job-id", IPP_TAG_INTEGER) : nullptr;
  last_job = id ? ippGetInteger(id, 0) : 0;
  ippDelete(response);
  return ok;
}

// Milliseconds from print-job until the printer has received `bytes` more.
double TimeToLastByte(rwtest::VPrinterProcess &printer, const std::string &uri, const std::string &file,
                      const char *format, unsigned bytes) {
  WaitForJob(uri, last_job);
  const unsigned target = Received(printer) + bytes;
  const auto start = Clock::now();
  if (!Submit(uri, file, format)) return -1;
  while (Received(printer) < target) {
    if (Clock::now() - start > std::chrono::seconds(30)) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A one-page receipt as PDF: a title, twelve item lines and a total.
std::string ReceiptPdf() {
  std::string content = "BT /F1 16 Tf 60 560 Td (ROLLWISE CAFE) Tj ET\n";
  for (int i = 0; i < 12; ++i)
    content += "BT /F1 10 Tf 12 " + std::to_string(520 - 30 * i) + " Td (Item " + std::to_string(i + 1) +
               "        2 x 3.50     7.00) Tj ET\n";
  content += "BT /F1 14 Tf 12 120 Td (TOTAL   84.00) Tj ET\n12 100 200 2 re f\n";
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 226.77 600] /Resources << /Font << /F1 5 0 R >> >> "
      "/Contents 4 0 R >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
  return apptest::PdfOfObjects(objects);
}

}  // namespace

int main() {
  const std::string dir = apptest::MakeTempDir("bench-printer-app");
  rwtest::VPrinterProcess printer({"--push-interval", "200"});
  if (!printer.Ready()) {
    std::fprintf(stderr, "bench_printer_app: the virtual printer did not start\n");
    return 1;
  }
  apptest::AppProcess app(dir, {"--add", "receipt,rollwise_80mm,socket://127.0.0.1:" +
                                             std::to_string(printer.TcpPort())});
  if (!app.Ready()) {
    std::fprintf(stderr, "bench_printer_app: the application did not start\n");
    return 1;
  }
  const std::string uri = app.PrinterUri("receipt");
  std::ofstream(dir + "/receipt.pdf") << ReceiptPdf();
  apptest::Grey picture{576, 2000, std::vector<uint8_t>(576 * 2000)};
  std::mt19937 random(1);
  for (size_t i = 0; i < picture.pixels.size(); ++i)  // a photo-like gradient with grain
    picture.pixels[i] = static_cast<uint8_t>(std::clamp<int>((i % 576) * 255 / 575 + int(random() % 32) - 16, 0, 255));
  apptest::WritePng(dir + "/tall.png", picture);

  std::this_thread::sleep_for(std::chrono::seconds(1));
  const long idle = ResidentKiB(app.Pid());
  int status = 0;
  struct Case {
    const char *name, *file, *format;
  } cases[] = {{"one-page receipt PDF", "/receipt.pdf", "application/pdf"},
               {"PNG 576 x 2000", "/tall.png", "image/png"}};
  int jobs = 0;
  for (const Case &c : cases) {
    // The first job tells how many bytes a job of this document sends.
    const unsigned before = Received(printer);
    const double first = TimeToLastByte(printer, uri, dir + c.file, c.format, 1);
    WaitForJob(uri, last_job);
    const unsigned bytes = Received(printer) - before;
    ++jobs;
    std::vector<double> times;
    for (int i = 0; i < 20 && first >= 0; ++i, ++jobs) {
      // One job at a time: the previous one has been confirmed.
      times.push_back(TimeToLastByte(printer, uri, dir + c.file, c.format, bytes));
    }
    if (times.empty() || *std::min_element(times.begin(), times.end()) < 0) {
      std::printf("%-22s  FAILED\n", c.name);
      status = 1;
      continue;
    }
    std::printf("%-22s  print-job to last byte: median %.1f ms, best %.1f ms (%u bytes, %zu jobs)\n", c.name,
                Median(times), *std::min_element(times.begin(), times.end()), bytes, times.size());
  }
  // Memory after the timed jobs, then after 100 and 200 jobs in all: flat
  // once the first jobs have loaded fonts and made their threads' heaps.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const long warm = ResidentKiB(app.Pid());
  const int warm_jobs = jobs;
  long at[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    while (jobs < 100 * (i + 1)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      if (!Submit(uri, dir + (jobs % 2 ? "/receipt.pdf" : "/tall.png"), jobs % 2 ? "application/pdf" : "image/png"))
        break;
      ++jobs;
    }
    std::this_thread::sleep_for(std::chrono::seconds(3));
    at[i] = ResidentKiB(app.Pid());
  }
  std::printf("resident memory         idle %ld KiB, after %d jobs %ld KiB, after 100 %ld KiB, after %d %ld KiB\n",
              idle, warm_jobs, warm, at[0], jobs, at[1]);
  std::filesystem::remove_all(dir);
  return status;
}
