/*
 * Counts ends in a sliding window: at 0, 10 and 29 s it gives up, but a third at 30 s reloads.
 */
#include "app/page_reload_policy.h"

namespace kova {

bool PageReloadPolicy::reload_after_end(TimePoint now) {
  if (given_up_) return false;
  while (!recent_.empty() && now - recent_.front() >= kWindow) recent_.pop_front();
  recent_.push_back(now);
  given_up_ = recent_.size() >= kMaxEnds;
  return !given_up_;
}

}  // namespace kova
