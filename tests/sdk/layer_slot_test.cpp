// The slot where a layer above keeps its state for a handle: made once,
// however many threads use the handle first at the same time, and gone
// with the handle.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "sdk/layer_slot.h"

namespace {

std::atomic<int> g_made{0}, g_alive{0};

struct LayerState {
  LayerState() {
    ++g_made;
    ++g_alive;
  }
  ~LayerState() { --g_alive; }
};

TEST(LayerSlot, ConcurrentFirstUsesMakeOneObjectThatGoesWithTheSlot) {
  {
    rw::LayerSlot slot;
    std::vector<LayerState *> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
      threads.emplace_back([&, i] {
        seen[i] = &slot.GetOrMake<LayerState>([] { return std::make_unique<LayerState>(); });
      });
    for (auto &t : threads) t.join();
    EXPECT_EQ(g_made.load(), 1);
    for (LayerState *s : seen) EXPECT_EQ(s, seen[0]);
  }
  EXPECT_EQ(g_alive.load(), 0);
}

}  // namespace
