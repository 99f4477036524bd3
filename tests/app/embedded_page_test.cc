#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <vector>
#include <string_view>

#include "app/assets.h"

namespace kova {
namespace {

std::string text_of(std::string_view key) {
  auto asset = find_asset(page_assets(), key);
  return asset ? std::string(asset->bytes.begin(), asset->bytes.end()) : std::string();
}

// Every key the page's markup and stylesheets ask for: src and href attributes, and url()s.
std::set<std::string> referenced_keys() {
  std::set<std::string> keys = {"/index.html"};
  const std::regex reference(R"re((?:src|href)="(/[^"]*)"|url\("?(/[^")]*)"?\))re");
  for (const auto& file : page_assets()) {
    auto type = content_type_for(file.key);
    if (!type.starts_with("text/html") && type != "text/css") continue;
    std::string text = text_of(file.key);
    for (std::sregex_iterator it(text.begin(), text.end(), reference), end; it != end; ++it) {
      keys.insert((*it)[1].matched ? (*it)[1].str() : (*it)[2].str());
    }
  }
  return keys;
}

// The table compiled into the launcher holds exactly what the page asks for, each file under
// the key its reference names, and every one of a kind we serve.
TEST(EmbeddedPage, HoldsExactlyWhatThePageReferences) {
  std::set<std::string> table;
  for (const auto& file : page_assets()) {
    EXPECT_TRUE(find_asset(page_assets(), file.key)) << file.key;
    EXPECT_FALSE(file.bytes.empty()) << file.key;
    table.insert(std::string(file.key));
  }
  EXPECT_EQ(table, referenced_keys());
  // The sets above are not equal by accident: the page, its font sheet and its faces are there.
  for (const char* key : {"/index.html", "/assets/fonts.css",
                          "/assets/fonts/michroma-latin-400-normal.woff2",
                          "/assets/fonts/sora-latin-600-normal.woff2"}) {
    EXPECT_TRUE(table.contains(key)) << key;
  }
  EXPECT_EQ(find_asset(page_assets(), "/assets/fonts/sora-latin-600-normal.woff2")->content_type,
            "font/woff2");
}

// Nothing the page loads comes from elsewhere; its policy would refuse it anyway.
TEST(EmbeddedPage, ReferencesNoOutsideAddress) {
  for (const auto& file : page_assets()) {
    auto type = content_type_for(file.key);
    if (!type.starts_with("text/")) continue;
    std::string text = text_of(file.key);
    for (const char* outside : {"http:", "https:", "//fonts.", "preconnect"}) {
      EXPECT_EQ(text.find(outside), std::string::npos) << file.key << " mentions " << outside;
    }
  }
}

// The desktop picks the size it shows; with only a small one it blows that up, blurred.
TEST(EmbeddedPage, WindowIconsAreRgbaPngsFrom32To128Pixels) {
  std::vector<int> sizes;
  for (auto png : window_icons_png()) {
    ASSERT_GT(png.size(), 26u);
    const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    EXPECT_TRUE(std::equal(std::begin(signature), std::end(signature), png.begin()));
    auto be32 = [&](std::size_t at) {
      return (png[at] << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
    };
    // IHDR: width, height, bit depth, colour type (6 = RGBA).
    EXPECT_EQ(be32(16), be32(20)) << "not square";
    EXPECT_EQ(png[24], 8);
    EXPECT_EQ(png[25], 6);
    sizes.push_back(be32(16));
  }
  EXPECT_EQ(sizes, (std::vector<int>{32, 64, 128}));
}

}  // namespace
}  // namespace kova
