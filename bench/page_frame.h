#pragma once

#include <cstdint>
#include <vector>

namespace kova::bench {

/// The launcher's window, in pixels.
inline constexpr int kPageWidth = 420;
inline constexpr int kPageHeight = 560;

/// The part of the window that is read: the centred columns the logo fills, which cross the
/// status pill too, whatever its text. A narrow read keeps the watcher's share of the machine
/// small while the programs it watches start.
inline constexpr int kBandWidth = 132;
inline constexpr int kBandLeft = (kPageWidth - kBandWidth) / 2;

/// One read of that band of a window: 8-bit RGB, rows top to bottom.
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};

/// Whether the band shows the launcher page's logo and, below it, its status pill.
bool shows_logo_and_pill(const Frame& frame);

}  // namespace kova::bench
