#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "app/assets.h"

namespace kova {
namespace {

// The table compiled into the launcher holds the page's four files and nothing else.
TEST(EmbeddedPage, HoldsExactlyThePageFiles) {
  const std::array<std::string, 4> keys = {"/index.html", "/assets/index-CfV_l6CQ.js",
                                           "/assets/index-tYPgzh0L.css",
                                           "/assets/mask-CqjHkV6E.png"};
  ASSERT_EQ(page_assets().size(), keys.size());
  for (const auto& key : keys) {
    auto asset = find_asset(page_assets(), key);
    ASSERT_TRUE(asset) << key;
    EXPECT_FALSE(asset->bytes.empty()) << key;
  }
  auto html = find_asset(page_assets(), "/index.html");
  std::string text(html->bytes.begin(), html->bytes.end());
  for (const auto& key : keys) {
    if (key == "/index.html") continue;
    EXPECT_NE(text.find(key), std::string::npos) << key;
  }
}

TEST(EmbeddedPage, WindowIconIsA32PixelRgbaPng) {
  auto png = window_icon_png();
  ASSERT_GT(png.size(), 26u);
  const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  EXPECT_TRUE(std::equal(std::begin(signature), std::end(signature), png.begin()));
  auto be32 = [&](std::size_t at) {
    return (png[at] << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
  };
  // IHDR: width, height, bit depth, colour type (6 = RGBA).
  EXPECT_EQ(be32(16), 32);
  EXPECT_EQ(be32(20), 32);
  EXPECT_EQ(png[24], 8);
  EXPECT_EQ(png[25], 6);
}

}  // namespace
}  // namespace kova
