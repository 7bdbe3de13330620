// The printer application as its users meet it: a real rollwise-printer-app
// process on a free loopback port with its state in a temporary folder, a
// real virtual printer behind it, ipptool for the requests, and the
// pictures the virtual printer draws.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/vprinter_process.h"

namespace apptest {

// A fresh folder under $TEST_TMPDIR (else /tmp), removed by the caller's fixture.
std::string MakeTempDir(const std::string &prefix);

class AppProcess {
 public:
  // --port 0 --state-dir <dir>/state --log <dir>/app.log plus `args`.
  AppProcess(const std::string &dir, std::vector<std::string> args);
  ~AppProcess();
  AppProcess(const AppProcess &) = delete;
  AppProcess &operator=(const AppProcess &) = delete;

  bool Ready() const { return ready_; }
  int Port() const { return port_; }
  pid_t Pid() const { return pid_; }
  bool Alive() const;
  std::string PrinterUri(const std::string &name) const;
  std::string Log() const;
  int Stop();

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  bool ready_ = false;
  std::string log_;
};

struct IppResult {
  int exit_code = -1;
  std::string output;
};

// Runs ipptool on a test file's text with -d variables; -t report output.
IppResult Ipptool(const std::string &dir, const std::string &uri, const std::string &test,
                  const std::map<std::string, std::string> &vars = {});

// Sends print-job with a file and document-format, and job attributes as
// {"print-quality", "enum 5"}; the job id, or 0.
int PrintFile(const std::string &dir, const std::string &uri, const std::string &file, const std::string &format,
              const std::map<std::string, std::string> &attributes = {});

struct JobInfo {
  int state = 0;  // IPP job-state: 3 pending .. 9 completed
  std::string message;
  std::vector<std::string> reasons;
};
JobInfo GetJob(const std::string &uri, int job_id);
// Polls until the job reaches one of `states`; its last known info.
JobInfo WaitForJob(const std::string &uri, int job_id, std::vector<int> states, int timeout_ms);
// printer-state-reasons as keywords.
std::vector<std::string> PrinterReasons(const std::string &uri);
bool Has(const std::vector<std::string> &list, const std::string &value);

// The JSON lines the virtual printer prints as it renders, until `count`
// have come or `timeout_ms` passed.
std::vector<std::string> WaitForRenders(rwtest::VPrinterProcess &printer, size_t count, int timeout_ms);
// The value of "key" in one of those lines ("file" -> path, "height" -> "812").
std::string JsonField(const std::string &line, const std::string &key);

struct Grey {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  // Share of dark pixels in a rectangle, 0 to 1.
  double DarkShare(int x, int y, int w, int h) const;
};
Grey ReadPng(const std::string &path);
bool WritePng(const std::string &path, const Grey &picture);
bool WriteJpeg(const std::string &path, const Grey &picture);
// A one-page grey PWG raster at 203 dpi; rows past the picture, up to
// `rows` (0: none), are white.
bool WritePwgRaster(const std::string &path, const Grey &picture, unsigned rows = 0);
// A PDF file of these objects, numbered from 1 in order (object 1 the
// catalogue), with its cross-reference table and trailer.
std::string PdfOfObjects(const std::vector<std::string> &objects);

// A page of the application's web interface: its HTTP status and body.
std::pair<int, std::string> HttpGet(int port, const std::string &path);

// Decodes the barcodes zbarimg finds in a picture: "CODE-128:RW-1" lines.
std::string Zbar(const std::string &png);

}  // namespace apptest
