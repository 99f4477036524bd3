#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace kova {

/// The one answer to a page's call: success carries the result's JSON, failure a JSON string
/// (a command's error sentence, or a refusal in our own words).
struct Answer {
  bool ok = false;
  std::string json;

  static Answer success(std::string json) { return {true, std::move(json)}; }
  static Answer failure(std::string_view sentence);
};

}  // namespace kova
