/*
 * Finds a page file by its path and pairs its bytes, which stay in the caller's table, with a
 * content type chosen by extension.
 */
#include "app/assets.h"

namespace kova {

std::string_view content_type_for(std::string_view key) {
  struct Type {
    std::string_view extension;
    std::string_view content_type;
  };
  static constexpr Type kTypes[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript"},
      {".css", "text/css"},
      {".png", "image/png"},
      {".woff2", "font/woff2"},
  };
  // Only the last path segment counts, so a dot in a directory name is never taken for an
  // extension.
  auto slash = key.rfind('/');
  auto name = key.substr(slash == std::string_view::npos ? 0 : slash + 1);
  for (const auto& type : kTypes) {
    // Strictly longer: a file named just ".js" has no type.
    if (name.size() > type.extension.size() && name.ends_with(type.extension)) {
      return type.content_type;
    }
  }
  return {};
}

std::optional<Asset> find_asset(std::span<const EmbeddedFile> table, std::string_view path) {
  for (const auto& file : table) {
    if (file.key != path) continue;
    auto type = content_type_for(file.key);
    if (type.empty()) return std::nullopt;
    return Asset{file.bytes, type};
  }
  return std::nullopt;
}

}  // namespace kova
