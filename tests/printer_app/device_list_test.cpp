// The web interface's list of printers to add comes from the SDK: network
// printers its search finds, by name. The search broadcasts, so the test
// runs in a private network whose only interface is loopback.
#include "printer_app/fixture.h"
#include "support/netns.h"

namespace apptest {
namespace {

class DeviceList : public PrinterAppTest {};

TEST_F(DeviceList, NetworkPrintersTheSearchFindsAreListedByName) {
  if (!rwtest::RunInPrivateNetwork()) return;
  Start({"--discovery", "0.0.0.0:3289", "--str-discovery", "0.0.0.0:22222", "--mac", "02-00-00-00-00-07", "--name",
         "Kitchen"});
  // Each page lists what one search of 1.5 s heard; on a busy machine the
  // answer may miss one round.
  std::pair<int, std::string> page;
  for (int attempt = 0; attempt < 3; ++attempt) {
    page = HttpGet(app_->Port(), "/addprinter");
    ASSERT_EQ(page.first, 200) << page.second;
    if (page.second.find("Kitchen (127.0.0.1)") != std::string::npos) break;
  }
  EXPECT_NE(page.second.find("Kitchen (127.0.0.1)"), std::string::npos) << page.second;
  EXPECT_NE(page.second.find("socket://127.0.0.1:9100"), std::string::npos);
}

}  // namespace
}  // namespace apptest
