#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace kova {

/// One file compiled into the executable, under the absolute path the page requests it by.
struct EmbeddedFile {
  std::string_view key;
  std::span<const unsigned char> bytes;
};

/// What the page gets for one request.
struct Asset {
  std::span<const unsigned char> bytes;
  std::string_view content_type;
};

/// The entry whose key equals the path exactly (case-sensitive, no normalising); nothing when
/// there is none or its extension has no content type we serve.
std::optional<Asset> find_asset(std::span<const EmbeddedFile> table, std::string_view path);

/// The content type for a key's extension (.html, .js, .css, .png, .woff2); empty for any other.
std::string_view content_type_for(std::string_view key);

/// The launcher page's files, generated at build time from page/ (see cmake/embed_files.cmake).
std::span<const EmbeddedFile> page_assets();
/// The window icon as PNG images, 32, 64 and 128 pixels square, generated at build time
/// with page_assets(): the desktop picks the size it shows, so it never blows a small one up.
std::span<const std::span<const unsigned char>> window_icons_png();

}  // namespace kova
