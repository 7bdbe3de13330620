// Replies waiting for their moment: after the configured delay and, on a
// paced line, after the bytes before them have gone out.
#pragma once

#include <chrono>
#include <deque>
#include <optional>

#include "sim/maintenance/maintenance_service.h"

namespace rwsim {

template <class Destination>
class ReplySchedule {
 public:
  using Clock = std::chrono::steady_clock;
  struct Item {
    Clock::time_point due;
    ServiceReply reply;
    Destination to;
  };

  // Replies keep their order: a later one never overtakes an earlier one.
  void Push(Clock::time_point due, ServiceReply reply, Destination to) {
    if (!items_.empty() && due < items_.back().due) due = items_.back().due;
    items_.push_back(Item{due, std::move(reply), std::move(to)});
  }
  std::optional<Clock::time_point> NextDue() const {
    if (items_.empty()) return std::nullopt;
    return items_.front().due;
  }
  std::optional<Item> PopDue(Clock::time_point now) {
    if (items_.empty() || items_.front().due > now) return std::nullopt;
    Item item = std::move(items_.front());
    items_.pop_front();
    return item;
  }
  Item &Front() { return items_.front(); }
  bool Empty() const { return items_.empty(); }

 private:
  std::deque<Item> items_;
};

}  // namespace rwsim
