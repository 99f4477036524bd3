/*
 * Drives the bridge in both directions: messages carrying the secret reach the handler and come
 * back as answers, and replies, the injected script and notices are checked as the text the page
 * receives. Generated text is parsed back as JSON where possible, so the tests check its meaning
 * rather than its exact escaping.
 */
#include "app/bridge.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/dispatcher.h"

namespace kova {
namespace {

constexpr const char* kSecret = "0123456789abcdef";

// `secret_json` is inserted as it stands, so a string secret must bring its own quotes.
std::string message(const std::string& secret_json,
                    const std::string& rest = R"("command":"get_status","args":{})") {
  return "{\"secret\":" + secret_json + "," + rest + "}";
}

// What the bridge refuses, and in which words, is the table in tests/reliability/bad_input_test.cc.
class BridgeMessages : public ::testing::Test {
 protected:
  // Holds copies, because the handler gets only a view and the tests read the text after the call.
  std::vector<std::string> handled;
  Bridge bridge{kSecret, [this](std::string_view request) {
                  handled.emplace_back(request);
                  return Answer::success("42");
                }};
};

TEST_F(BridgeMessages, PassesOurPagesMessagesOnUnchanged) {
  const std::string with_extras = message(
      "\"0123456789abcdef\"", R"("command":"get_status","args":{"extra":[1,2]},"more":true)");
  Answer answer = bridge.answer(with_extras);
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.json, "42");
  ASSERT_EQ(handled.size(), 1u);
  EXPECT_EQ(handled[0], with_extras);
}

TEST_F(BridgeMessages, AcceptsAMessageOfExactlyTheLimit) {
  // The closing brace that message() adds lands inside the open "pad" string and becomes its first
  // character. The 3 makes room for the final quote and two braces, which close the string, the
  // args and the whole message.
  std::string head = message("\"0123456789abcdef\"", R"("command":"x","args":{"pad":")");
  std::string full = head + std::string(Bridge::kMaxMessageBytes - head.size() - 3, 'x') + "\"}}";
  ASSERT_EQ(full.size(), Bridge::kMaxMessageBytes);
  EXPECT_TRUE(bridge.answer(full).ok);
}

// A success carries JSON that is embedded as a value, so the object stays an object; a failure
// carries plain text that becomes a JSON string.
TEST(BridgeReplies, CarryTheAnswerAsTheValue) {
  auto ok = nlohmann::json::parse(reply_text(Answer::success(R"({"online":true})")));
  EXPECT_EQ(ok, nlohmann::json::parse(R"({"ok":true,"value":{"online":true}})"));
  auto failed =
      nlohmann::json::parse(reply_text(Answer::failure("Kova binary not found after install")));
  EXPECT_EQ(failed["ok"], false);
  EXPECT_EQ(failed["value"], "Kova binary not found after install");
  EXPECT_EQ(nlohmann::json::parse(reply_text(Answer::success("null")))["value"], nullptr);
}

TEST(BridgeSecret, IsFreshRandomHex) {
  auto a = random_secret();
  auto b = random_secret();
  ASSERT_TRUE(a && b);
  // 64 hex digits of four bits each hold 32 bytes.
  EXPECT_EQ(a->size(), 64u);
  EXPECT_EQ(a->find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(*a, *b);
}

TEST(BridgeSecret, AppearsInTheInjectedScriptOnlyAsAString) {
  Bridge bridge(kSecret, [](std::string_view) { return Answer::success("null"); });
  std::string script = bridge.injected_script();
  EXPECT_NE(script.find(std::string("'") + kSecret + "'"), std::string::npos);
  EXPECT_EQ(script.find('@'), std::string::npos) << "a placeholder was left";
}

// The text is the detail of the page's notice event, whatever it holds: it is written as one
// string literal that nothing in the text can end.
TEST(BridgeNotice, CarriesTheTextAsOneStringLiteral) {
  const std::string prefix = "window.dispatchEvent(new CustomEvent(\"kova-notice\", {detail: ";
  const std::string suffix = "}));";
  struct Case {
    std::string text;
    std::string detail;
  };
  // The second text tries to close the literal and the call. The last holds a lone 0xE9 byte,
  // which is not valid UTF-8 and comes out as U+FFFD.
  const std::vector<Case> cases = {
      {"Start Kova first", "Start Kova first"},
      {"\"}));alert(1);//", "\"}));alert(1);//"},
      {"back\\slash\nnew line\u2028separator", "back\\slash\nnew line\u2028separator"},
      {"caf\xe9 (not UTF-8)", "caf\ufffd (not UTF-8)"},
  };
  for (const auto& c : cases) {
    std::string script = notice_script(c.text);
    // Must hold before the substr below, whose length would wrap around on a script shorter than
    // both parts.
    ASSERT_TRUE(script.starts_with(prefix) && script.ends_with(suffix)) << script;
    auto literal = script.substr(prefix.size(), script.size() - prefix.size() - suffix.size());
    // With exceptions off, bad JSON gives a discarded value that fails is_string(). Anything after
    // the first literal is also a parse error, so a text that ended its string early is caught
    // here.
    auto detail = nlohmann::json::parse(literal, nullptr, false);
    ASSERT_TRUE(detail.is_string()) << literal;
    EXPECT_EQ(detail.get<std::string>(), c.detail) << literal;
  }
}

}  // namespace
}  // namespace kova
