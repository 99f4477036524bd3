/*
 * Looks up paths in a small table to show that a key must match byte for byte and that the content
 * type is derived from the key's name. A file whose type is not served is reported as not found,
 * just like a missing key.
 */
#include "app/assets.h"

#include <gtest/gtest.h>

#include <string>

namespace kova {
namespace {

constexpr unsigned char kHtml[] = {'<', 'p', '>'};
constexpr unsigned char kPng[] = {0x89, 'P', 'N', 'G'};
// The script and the stylesheet share the HTML bytes, so a type guessed from content would fail
// the test.
const EmbeddedFile kTable[] = {
    {"/index.html", kHtml},     {"/assets/a.js", kHtml},      {"/assets/a.css", kHtml},
    {"/assets/logo.png", kPng}, {"/assets/notes.txt", kHtml}, {"/assets/fonts/a.woff2", kPng},
};

TEST(AssetLookup, ExactKeysAnswerTheirBytesAndType) {
  struct Case {
    const char* path;
    const char* content_type;
  };
  const Case cases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/assets/a.js", "text/javascript"},
      {"/assets/a.css", "text/css"},
      {"/assets/logo.png", "image/png"},
      {"/assets/fonts/a.woff2", "font/woff2"},
  };
  for (const auto& c : cases) {
    auto asset = find_asset(kTable, c.path);
    ASSERT_TRUE(asset) << c.path;
    EXPECT_EQ(asset->content_type, c.content_type) << c.path;
  }
  auto png = find_asset(kTable, "/assets/logo.png");
  // The hex escape ends at 'P', which is no hex digit, so four bytes are compared.
  EXPECT_EQ(std::string(png->bytes.begin(), png->bytes.end()), "\x89PNG");
}

TEST(AssetLookup, AnythingButTheExactKeyIsNotFound) {
  for (const char* path :
       {"/Index.html", "/INDEX.HTML", "index.html", "/index.html/", "//index.html", "/./index.html",
        "/assets/../index.html", "/index.htm", "/index.html ", "", "/", "/assets/missing.js",
        // In the table, but not a kind of file the page is served.
        "/assets/notes.txt"}) {
    EXPECT_FALSE(find_asset(kTable, path)) << path;
  }
}

// "b.min.js" goes by its last dot. A dot in a directory name, a name that is nothing but an
// extension, and upper case all give an empty type.
TEST(AssetLookup, ContentTypeComesFromTheLastExtensionOfTheName) {
  EXPECT_EQ(content_type_for("/a/b.min.js"), "text/javascript");
  EXPECT_EQ(content_type_for("/a.html/b"), "");
  EXPECT_EQ(content_type_for("/.png"), "");
  EXPECT_EQ(content_type_for("/a.PNG"), "");
}

}  // namespace
}  // namespace kova
