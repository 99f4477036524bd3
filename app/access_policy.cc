/*
 * Sorts addresses by case-sensitive prefix or whole-text comparison, with no URL parsing.
 */
#include "app/access_policy.h"

namespace kova {

bool is_page_address(std::string_view uri) {
  return uri.starts_with(kPageOrigin) && uri.size() > kPageOrigin.size() &&
         uri[kPageOrigin.size()] == '/';
}

bool navigation_allowed(std::string_view uri) {
  return is_page_address(uri) || uri == "about:blank" || uri == "about:srcdoc";
}

bool address_allowed(std::string_view url) {
  for (std::string_view prefix : {"mailto:", "tel:", "http://", "https://"}) {
    if (url.starts_with(prefix)) return true;
  }
  return false;
}

}  // namespace kova
