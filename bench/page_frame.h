#pragma once

#include <cstdint>
#include <vector>

namespace kova::bench {

/// The launcher's window, in pixels.
inline constexpr int kPageWidth = 420;
inline constexpr int kPageHeight = 560;

/// One read of a window: 8-bit RGB, rows top to bottom.
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};

/// Whether the frame shows the launcher page's logo and, below it, its status pill.
bool shows_logo_and_pill(const Frame& frame);

}  // namespace kova::bench
