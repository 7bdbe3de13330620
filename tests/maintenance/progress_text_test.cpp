// The progress text is built without the floating-point formatter; it must
// still read exactly as "%.2f%%" would, ties and all.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "maintenance/firmware_update.h"

namespace {

// Asks the C library for the same number through "%.2f%%"; a zero total is read as 100, so the
// case 0/0 expects "100.00%".
std::string Reference(uint32_t done, uint32_t total) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f%%", total ? 100.0 * done / total : 100.0);
  return text;
}

// The 24 bytes hold the longest text these inputs make: 4294967295/1 gives "429496729500.00%", 16
// characters plus the terminator.
std::string Ours(uint32_t done, uint32_t total) {
  char text[24];
  rw::FormatPercent(done, total, text);
  return text;
}

TEST(ProgressText, ReadsAsTheFloatingPointFormatterWould) {
  struct Case {
    uint32_t done, total;
  };
  const Case cases[] = {
      {0, 1000},      {256, 1000},    {999, 1000},       {1000, 1000}, {0, 0},
      {1, 800},       {3, 800},       {1, 40000},        {3, 40000},   {1, 3},
      {2, 3},         {1, 7},         {199999, 200000},  {1, 1},       {4294967295u, 4294967295u},
      {4294967295u, 1}, {1048320, 1048576}, {255, 65536}, {1, 4294967295u}};
  for (const Case &c : cases) EXPECT_EQ(Ours(c.done, c.total), Reference(c.done, c.total)) << c.done << "/" << c.total;

  std::mt19937 random(7);
  for (int i = 0; i < 200000; ++i) {
    // The bound is first a power of two from 2 to 2^31, so small and huge totals are both drawn
    // often. That keeps total in 1..2^31 and done in 0..total. The fixed seed 7 makes any failing
    // pair repeat from run to run.
    uint32_t total = random() % (1u << (1 + random() % 31)) + 1;
    uint32_t done = random() % (total + 1);
    ASSERT_EQ(Ours(done, total), Reference(done, total)) << done << "/" << total;
  }
}

}  // namespace
