#include "app/bridge.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/dispatcher.h"
#include "tests/support/test_support.h"

namespace kova {
namespace {

constexpr const char* kSecret = "0123456789abcdef";

std::string message(const std::string& secret_json,
                    const std::string& rest = R"("command":"get_status","args":{})") {
  return "{\"secret\":" + secret_json + "," + rest + "}";
}

class BridgeMessages : public ::testing::Test {
 protected:
  std::vector<std::string> handled;
  Bridge bridge{kSecret, [this](std::string_view request) {
                  handled.emplace_back(request);
                  return Answer::success("42");
                }};
};

TEST_F(BridgeMessages, RefusesWithoutRunningAnything) {
  const std::string malformed = R"("malformed command request")";
  const std::string not_ours = refused_sender().json;
  const std::string oversized =
      message("\"0123456789abcdef\"", R"("command":"get_status","args":{"pad":")" +
                                          std::string(Bridge::kMaxMessageBytes, 'x') + "\"}");
  struct Case {
    std::string message;
    std::string answer;
  };
  const Case cases[] = {
      {"", malformed},
      {"{", malformed},
      {"[]", malformed},
      {R"("get_status")", malformed},
      {"[object Object]", malformed},
      {oversized, R"("command request too large")"},
      {R"({"command":"get_status","args":{}})", not_ours},
      {message("\"wrong\""), not_ours},
      {message("\"0123456789abcde\""), not_ours},
      {message("\"0123456789abcdef0\""), not_ours},
      {message("\"0123456789ABCDEF\""), not_ours},
      {message("null"), not_ours},
      {message("12345"), not_ours},
      {message(R"(["0123456789abcdef"])"), not_ours},
  };
  for (const auto& c : cases) {
    Answer answer = bridge.answer(c.message);
    EXPECT_FALSE(answer.ok) << c.message.substr(0, 80);
    EXPECT_EQ(answer.json, c.answer) << c.message.substr(0, 80);
  }
  EXPECT_TRUE(handled.empty());
}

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
  std::string head = message("\"0123456789abcdef\"", R"("command":"x","args":{"pad":")");
  std::string full = head + std::string(Bridge::kMaxMessageBytes - head.size() - 3, 'x') + "\"}}";
  ASSERT_EQ(full.size(), Bridge::kMaxMessageBytes);
  EXPECT_TRUE(bridge.answer(full).ok);
}

// Names outside the command table reach the page as the dispatcher's own refusal.
TEST(BridgeWithDispatcher, UnknownNamesAreRefusedByName) {
  testing::TempDir dir;
  FixedEnvironment env = testing::test_environment(dir / "bin", dir / "home");
  GatewayState state;
  Dispatcher dispatcher(state, env);
  Bridge bridge(kSecret, [&](std::string_view request) { return dispatcher.handle(request); });
  struct Case {
    const char* command;
    const char* answer;
  };
  const Case cases[] = {
      {R"("no_such")", R"("command no_such not found")"},
      {R"("Get_Status")", R"("command Get_Status not found")"},
      {R"("GET_STATUS")", R"("command GET_STATUS not found")"},
      {"7", R"("malformed command request")"},
  };
  for (const auto& c : cases) {
    Answer answer = bridge.answer(
        message("\"0123456789abcdef\"", std::string("\"command\":") + c.command + R"(,"args":{})"));
    EXPECT_FALSE(answer.ok) << c.command;
    EXPECT_EQ(answer.json, c.answer) << c.command;
  }
}

// open_desk's argument is checked before anything runs: no browser, no probe.
TEST(BridgeWithDispatcher, BadWhichIsRefusedWithoutOpeningAnything) {
  testing::TempDir dir;
  FixedEnvironment env = testing::test_environment(dir / "bin", dir / "home");
  testing::write_script(dir / "bin/xdg-open", "echo \"$@\" >> \"$HOME/opened\"\n");
  GatewayState state;
  Dispatcher dispatcher(state, env);
  Bridge bridge(kSecret, [&](std::string_view request) { return dispatcher.handle(request); });
  for (const char* args : {"{}", R"({"which":null})", R"({"which":7})", R"({"which":{}})",
                           R"({"Which":"terminal"})"}) {
    Answer answer = bridge.answer(
        message("\"0123456789abcdef\"", std::string(R"("command":"open_desk","args":)") + args));
    EXPECT_FALSE(answer.ok) << args;
    auto value = nlohmann::json::parse(answer.json);
    ASSERT_TRUE(value.is_string()) << args;
    EXPECT_NE(value.get<std::string>().find("which"), std::string::npos) << answer.json;
  }
  EXPECT_FALSE(testing::file_exists(dir / "home/opened"));
}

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
  const std::vector<Case> cases = {
      {"Start Kova first", "Start Kova first"},
      {"\"}));alert(1);//", "\"}));alert(1);//"},
      {"back\\slash\nnew line\u2028separator", "back\\slash\nnew line\u2028separator"},
      {"caf\xe9 (not UTF-8)", "caf\ufffd (not UTF-8)"},
  };
  for (const auto& c : cases) {
    std::string script = notice_script(c.text);
    ASSERT_TRUE(script.starts_with(prefix) && script.ends_with(suffix)) << script;
    auto literal = script.substr(prefix.size(), script.size() - prefix.size() - suffix.size());
    auto detail = nlohmann::json::parse(literal, nullptr, false);
    ASSERT_TRUE(detail.is_string()) << literal;
    EXPECT_EQ(detail.get<std::string>(), c.detail) << literal;
  }
}

}  // namespace
}  // namespace kova
