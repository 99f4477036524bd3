#include "bench/page_frame.h"

#include <algorithm>

namespace kova::bench {
namespace {

// The middle of the band, which the pill's border crosses whatever the pill says.
constexpr int kMiddleLeft = kBandWidth / 2 - 20;
constexpr int kMiddleRight = kBandWidth / 2 + 20;
// The drawn logo has about 1270 pixels of its lime outline and eyes in the band; a glow of
// the page's background never comes near that bright.
constexpr int kLogoPixels = 1000;

bool is_lime(const uint8_t* pixel) { return pixel[0] > 150 && pixel[1] > 200 && pixel[2] < 100; }

const uint8_t* at(const Frame& frame, int x, int y) {
  return frame.rgb.data() + (static_cast<size_t>(y) * frame.width + x) * 3;
}

// The lowest row of the logo, or -1 while the logo is not drawn.
int logo_bottom(const Frame& frame) {
  int count = 0;
  int bottom = -1;
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      if (is_lime(at(frame, x, y))) {
        ++count;
        bottom = y;
      }
    }
  }
  return count >= kLogoPixels ? bottom : -1;
}

struct Row {
  int mean = 0;
  int spread = 0;
};

Row middle_of(const Frame& frame, int y) {
  int sum = 0, low = 255 * 3, high = 0;
  for (int x = kMiddleLeft; x < kMiddleRight; ++x) {
    const uint8_t* p = at(frame, x, y);
    int value = p[0] + p[1] + p[2];
    sum += value;
    low = std::min(low, value);
    high = std::max(high, value);
  }
  return {sum / (kMiddleRight - kMiddleLeft) / 3, (high - low) / 3};
}

// A 1-pixel border line across the middle: even, and lighter than the rows on either side.
bool is_border(const Frame& frame, int y) {
  if (y < 1 || y + 1 >= frame.height) return false;
  Row row = middle_of(frame, y);
  return row.spread <= 6 && row.mean >= middle_of(frame, y - 1).mean + 8 &&
         row.mean >= middle_of(frame, y + 1).mean + 8;
}

}  // namespace

bool shows_logo_and_pill(const Frame& frame) {
  if (frame.width < kBandWidth || frame.height < kPageHeight) return false;
  int below = logo_bottom(frame);
  if (below < 0) return false;
  // The pill: its top and bottom borders, 20 to 40 rows apart, the first such pair under the logo.
  for (int top = below + 1; top < frame.height; ++top) {
    if (!is_border(frame, top)) continue;
    for (int bottom = top + 20; bottom <= top + 40 && bottom < frame.height; ++bottom) {
      if (is_border(frame, bottom)) return true;
    }
  }
  return false;
}

}  // namespace kova::bench
