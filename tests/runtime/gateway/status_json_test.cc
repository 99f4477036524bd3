/*
 * Fixes the exact bytes of the status JSON, its key order and spacing, and the escaping rules of
 * json_string beneath it.
 */
#include <gtest/gtest.h>

#include "runtime/gateway/status.h"

namespace kova {
namespace {

TEST(StatusJson, WritesFiveKeysInOrderCompactly) {
  struct Case {
    LauncherStatus status;
    const char* json;
  };
  const Case cases[] = {
      {{false, false, false, false, "Ready to install Kova"},
       R"({"online":false,"managed":false,"kovaInstalled":false,"uvInstalled":false,"message":"Ready to install Kova"})"},
      {{true, true, true, true, "Online — desk is ready"},
       "{\"online\":true,\"managed\":true,\"kovaInstalled\":true,\"uvInstalled\":true,"
       "\"message\":\"Online \xE2\x80\x94 desk is ready\"}"},
      {{false, true, true, false, "Starting…"},
       "{\"online\":false,\"managed\":true,\"kovaInstalled\":true,\"uvInstalled\":false,"
       "\"message\":\"Starting\xE2\x80\xA6\"}"},
      {{false, false, true, true, ""},
       R"({"online":false,"managed":false,"kovaInstalled":true,"uvInstalled":true,"message":""})"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_json(c.status), c.json) << c.status.message;
}

TEST(StatusJson, EscapesOnlyQuotesBackslashesAndControlCharacters) {
  EXPECT_EQ(json_string("a\"b\\c"), R"("a\"b\\c")");
  EXPECT_EQ(json_string("line\nnext\ttab\x01"), R"("line\nnext\ttab\u0001")");
  EXPECT_EQ(json_string("/slash · dot \x7f"), "\"/slash \xC2\xB7 dot \x7f\"");
}

TEST(StatusJson, InvalidUtf8IsReplacedNotThrown) {
  // 0xff never occurs in UTF-8, so U+FFFD, written EF BF BD, takes its place.
  EXPECT_NO_THROW({ EXPECT_EQ(json_string("bad \xff"), "\"bad \xEF\xBF\xBD\""); });
}

}  // namespace
}  // namespace kova
