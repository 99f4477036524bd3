#pragma once

#include <chrono>
#include <cstddef>
#include <deque>

namespace kova {

/// What the window does when the page's web process ends (a crash, the out-of-memory killer):
/// load the page again, unless it keeps ending, when a page that cannot live is better replaced
/// by a plain message than reloaded for ever.
class PageReloadPolicy {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  static constexpr std::size_t kMaxEnds = 3;
  static constexpr std::chrono::seconds kWindow{30};

  /// Notes one end at `now`. True: load the page again. False: this was the kMaxEnds-th end
  /// within kWindow; the page is given up for good, and every later call says so too.
  bool reload_after_end(TimePoint now);

 private:
  std::deque<TimePoint> recent_;
  bool given_up_ = false;
};

}  // namespace kova
