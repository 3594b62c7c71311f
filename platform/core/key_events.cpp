// The bounded queue of key events between a front end and the PC.
#include "platform/core/key_events.h"

#include <algorithm>

namespace platform {

void KeyEventQueue::Push(const RawKeyEvent& event) {
  if (events_.size() >= kCapacity) events_.pop_front();
  events_.push_back(event);
}

bool KeyEventQueue::PressWaitsBehindFront() const {
  return std::any_of(events_.begin() + 1, events_.end(),
                     [](const RawKeyEvent& e) { return (e.scan_code & scan::ReleaseBit) == 0; });
}

}  // namespace platform
