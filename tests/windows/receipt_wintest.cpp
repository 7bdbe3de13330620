// A receipt with text, a barcode, a QR code and a raster image, printed
// by the Windows DLL to the Linux virtual printer over TCP (status push,
// real-time status, confirmed print result) and over a Wine COM port that
// is the printer's pseudo-terminal.
#include <gtest/gtest.h>
#include <rollwise.h>

#include <atomic>

#include "receipt.h"
#include "wine_support.h"

namespace {

std::atomic<int> statusPackets{0};
void OnStatus(JX_HANDLE, uint64_t, uint64_t, void *) { ++statusPackets; }

class Receipt : public ::testing::Test {
 protected:
  void SetUp() override { picture_ = wintest::ReadFileBytes(wintest::Env("ROLLWISE_TEST_PICTURE")); }
  std::vector<uint8_t> picture_;
};

TEST_F(Receipt, OverTcpWithStatusPushIsConfirmedPrinted) {
  ASSERT_FALSE(picture_.empty());
  statusPackets = 0;
  JX_Printer_AddOnPrinterStatusEvent(OnStatus, nullptr);
  JX_HANDLE h = JX_Port_OpenTcp(nullptr, "127.0.0.1", wintest::EnvPort("ROLLWISE_VP_TCP"), 3000,
                                ROLLWISE_STATUS_PUSH_ON);
  ASSERT_NE(h, nullptr) << rollwise_last_error_message();
  EXPECT_EQ(PrintReceipt(h, picture_.data(), static_cast<int>(picture_.size())), "");
  EXPECT_EQ(JX_Pos_QueryPrintResult(h, 10000), ROLLWISE_PRINT_RESULT_PRINTED) << rollwise_last_error_message();
  const int rt = JX_Pos_QueryRTStatus(h, 3000);
  EXPECT_NE(rt, 0) << rollwise_last_error_message();
  EXPECT_EQ(ROLLWISE_RT_STATUS_BYTE(rt, 1) & ROLLWISE_RT1_OFFLINE, 0);
  for (int i = 0; i < 300 && statusPackets == 0; ++i) ::Sleep(10);
  EXPECT_GT(statusPackets.load(), 0) << "no status packet was pushed";
  EXPECT_EQ(JX_Port_IsConnectionValid(h), 1);
  unsigned received = 0;
  EXPECT_EQ(JX_Printer_GetPrinterReceivedInfo(h, &received, nullptr), 1);
  EXPECT_EQ(JX_Port_Close(h), 1);
  JX_Printer_RemoveOnPrinterStatusEvent(OnStatus);
}

TEST_F(Receipt, OverTheWineComPortLinkedToThePrintersLine) {
  const std::string com = wintest::Env("ROLLWISE_VP_COM");
  ASSERT_FALSE(com.empty());
  JX_HANDLE h = JX_Port_OpenCom(com.c_str(), 115200, 8, ROLLWISE_PARITY_NONE, ROLLWISE_STOP_BITS_ONE,
                                ROLLWISE_FLOW_NONE, ROLLWISE_STATUS_PUSH_OFF);
  ASSERT_NE(h, nullptr) << rollwise_last_error_message();
  EXPECT_EQ(PrintReceipt(h, picture_.data(), static_cast<int>(picture_.size())), "");
  EXPECT_EQ(JX_Pos_QueryPrintResult(h, 10000), ROLLWISE_PRINT_RESULT_PRINTED) << rollwise_last_error_message();
  EXPECT_EQ(JX_Port_Close(h), 1);
}

}  // namespace
