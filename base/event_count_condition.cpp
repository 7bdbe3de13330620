// Systems without a wait on a word: count sleepers wait on the event
// count's condition variable, which every Wake notifies.
#include "base/event_count.h"

namespace rw {

void EventCount::SleepOnCount(uint32_t seen, MonoTime until) { SleepOnCondition(seen, until); }

void EventCount::WakeCountSleepers() {}

}  // namespace rw
