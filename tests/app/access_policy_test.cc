/*
 * Two tables of addresses pin two separate rules, one for addresses that may be opened and one for
 * those the page may navigate to. Each mixes accepted forms with near misses.
 */
#include "app/access_policy.h"

#include <gtest/gtest.h>

namespace kova {
namespace {

TEST(AddressAccess, OnlyMailTelephoneAndWebAddressesOpen) {
  struct Case {
    const char* url;
    bool allowed;
  };
  const Case cases[] = {
      {"https://example.com/", true},
      {"https:", false},
      {"https://", true},
      {"http://127.0.0.1:18792/trade/", true},
      {"mailto:someone@example.com", true},
      {"tel:+441234567", true},
      {"file:///etc/passwd", false},
      {"FILE:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"data:text/html,hi", false},
      {"kova://app/index.html", false},
      {"ftp://example.com/", false},
      {"about:blank", false},
      {" https://example.com/", false},
      {"httpx://example.com/", false},
      {"http:/example.com", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(address_allowed(c.url), c.allowed) << c.url;
}

TEST(Navigation, StaysOnOurPage) {
  struct Case {
    const char* uri;
    bool allowed;
  };
  // The slash after "app" is required, so a longer host such as "app.evil" cannot pass by sharing
  // the prefix.
  const Case cases[] = {
      {"kova://app/index.html", true},
      {"kova://app/", true},
      {"kova://app", false},
      {"kova://app.evil/index.html", false},
      {"kova://other/index.html", false},
      {"kova:app/index.html", false},
      {"about:blank", true},
      {"about:srcdoc", true},
      {"about:config", false},
      {"https://example.com/", false},
      {"file:///etc/passwd", false},
      {"data:text/html,<script>1</script>", false},
  };
  for (const auto& c : cases) EXPECT_EQ(navigation_allowed(c.uri), c.allowed) << c.uri;
  // Navigation to about:blank is allowed, yet it does not count as the page's own address.
  EXPECT_FALSE(is_page_address("about:blank"));
}

}  // namespace
}  // namespace kova
