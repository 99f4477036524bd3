// Whatever a page posts, the host answers once with a value the injected script can settle on,
// and runs nothing it was not asked for by a well-formed request. This is the one table of the
// bridge's and the dispatcher's refusals, each in the exact words the page receives.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "app/bridge.h"
#include "app/dispatcher.h"
#include "tests/support/test_support.h"

namespace kova {
namespace {

constexpr const char* kSecret = "5ec7e75ec7e75ec7e75ec7e75ec7e75e";

std::string request(const std::string& command_json, const std::string& args_json,
                    const std::string& extra = "") {
  return std::string("{\"secret\":\"") + kSecret + "\",\"command\":" + command_json +
         ",\"args\":" + args_json + extra + "}";
}

// get_status with this JSON as the secret.
std::string with_secret(const std::string& secret_json) {
  return "{\"secret\":" + secret_json + R"(,"command":"get_status","args":{}})";
}

std::string nested(int depth, const std::string& inner = "") {
  return std::string(static_cast<size_t>(depth), '[') + inner + std::string(static_cast<size_t>(depth), ']');
}

std::string refusal(const std::string& sentence) { return nlohmann::json(sentence).dump(); }

using BadInput = testing::PortFreeTest;

TEST_F(BadInput, EveryMessageIsAnsweredOnceAndClearly) {
  testing::TempDir dir;
  FixedEnvironment env = testing::test_environment(dir / "bin", dir / "home");
  testing::write_file(dir / "home/.keep", "");
  // No uv and no kova: a command that tries to install reaches this curl, which only notes it.
  testing::write_script(dir / "bin/curl", "echo curl >> \"$HOME/ran\"; exit 1\n");
  testing::write_script(dir / "bin/xdg-open", "echo xdg-open >> \"$HOME/ran\"\n");
  testing::write_script(dir / "bin/pkill", "echo pkill >> \"$HOME/ran\"\n");
  GatewayState state;
  testing::FakeClock clock;
  Dispatcher dispatcher(state, env, clock);
  Bridge bridge(kSecret, [&](std::string_view message) { return dispatcher.handle(message); });

  const std::string malformed = refusal("malformed command request");
  const std::string not_ours = refused_sender().json;
  const std::string too_large = refusal("command request too large");
  const std::string too_deep = refusal("command request too deeply nested");
  const std::string install_failed = refusal("uv installer exited with an error");
  const std::string status = "status";  // a status record; its message is checked below
  struct Case {
    const char* name;
    std::string message;
    std::string answer;  // the exact reply value, or `status`
    const char* ran = "";  // tools that ran, in order
  };
  const Case cases[] = {
      // Names: only the five exact ones run.
      {"unknown name", request(R"("no_such")", "{}"), refusal("command no_such not found")},
      {"case variant", request(R"("Get_Status")", "{}"), refusal("command Get_Status not found")},
      {"case variant of a command that installs", request(R"("ENSURE_RUNTIME")", "{}"),
       refusal("command ENSURE_RUNTIME not found")},
      {"case variant of stop", request(R"("Stop_Gateway")", "{}"),
       refusal("command Stop_Gateway not found")},
      {"trailing blank", request(R"("get_status ")", "{}"), refusal("command get_status  not found")},
      {"embedded NUL", request(R"("get_status\u0000")", "{}"),
       R"("command get_status\u0000 not found")"},
      {"empty name", request(R"("")", "{}"), refusal("command  not found")},
      {"start of a name", request(R"("get_statu")", "{}"), refusal("command get_statu not found")},
      {"name with a quote", request(R"("a\"b")", "{}"), refusal("command a\"b not found")},
      {"name is a number", request("7", "{}"), malformed},
      {"name is an object", request(R"({"name":"get_status"})", "{}"), malformed},
      {"name is a list", request(R"(["get_status"])", "{}"), malformed},
      {"no name", std::string("{\"secret\":\"") + kSecret + "\",\"args\":{}}", malformed},

      // Argument types: only open_desk reads its argument (its refusals are DispatchCommands'
      // BadWhichIsRefusedWithoutProbingOrOpening); the others ignore theirs.
      {"get_status with a string for arguments", request(R"("get_status")", R"("x")"), status},
      {"get_status with a list for arguments", request(R"("get_status")", "[1,2]"), status},
      {"get_status with null arguments", request(R"("get_status")", "null"), status},
      {"get_status without arguments",
       std::string("{\"secret\":\"") + kSecret + "\",\"command\":\"get_status\"}", status},

      // Extra keys are ignored, wherever they are.
      {"extra top-level keys", request(R"("get_status")", "{}", R"(,"more":[1,{"a":null}])"),
       status},
      {"extra argument keys", request(R"("open_desk")", R"({"which":"terminal","x":1})"),
       refusal("Start Kova first")},
      {"stop with extra arguments", request(R"("stop_gateway")", R"({"force":true})"), status},
      {"start with extra arguments", request(R"("start_gateway")", R"({"pid":1})"),
       install_failed, "curl\n"},

      // Not JSON, or not JSON we accept.
      {"empty", "", malformed},
      {"truncated", request(R"("get_status")", "{").substr(0, 40), malformed},
      {"trailing text", request(R"("get_status")", "{}") + " x", malformed},
      {"comment", request(R"("get_status")", "/* c */ {}"), malformed},
      {"invalid UTF-8", request("\"get_status\xff\"", "{}"), malformed},
      {"lone surrogate", request(R"("get_status\ud800")", "{}"), malformed},
      {"number too large", request(R"("get_status")", R"({"n":1e400})"), malformed},
      {"not an object", "[\"get_status\",{}]", malformed},
      {"a string", R"("get_status")", malformed},
      {"a script's object as text", "[object Object]", malformed},

      // Depth: the message's own object and 99 levels of arguments pass, one more is refused
      // unparsed; brackets inside strings do not count.
      {"nested to the limit", request(R"("get_status")", nested(99)), status},
      {"nested past the limit", request(R"("get_status")", nested(100)), too_deep},
      {"brackets in a string", request(R"("get_status")", "\"" + std::string(200, '[') + "\""),
       status},
      {"escaped quote before brackets",
       request(R"("get_status")", "[\"\\\"" + std::string(200, '{') + "\"]"), status},
      {"deeply nested arguments", request(R"("get_status")", nested(30000)), too_deep},
      {"deeply nested which", request(R"("open_desk")", "{\"which\":" + nested(30000) + "}"),
       too_deep},
      {"deeply nested and unbalanced", request(R"("get_status")", std::string(60000, '[')),
       too_deep},

      // Size: refused unread.
      {"multi-megabyte argument",
       request(R"("open_desk")", "{\"which\":\"" + std::string(3 << 20, 't') + "\"}"), too_large},
      {"multi-megabyte nesting", request(R"("get_status")", nested(1 << 20)), too_large},

      // Not our page's script: no secret, or the wrong one, however near.
      {"no secret", R"({"command":"get_status","args":{}})", not_ours},
      {"guessed secret", with_secret(R"("guess")"), not_ours},
      {"secret one short", with_secret("\"" + std::string(kSecret).substr(1) + "\""), not_ours},
      {"secret one over", with_secret("\"" + std::string(kSecret) + "0\""), not_ours},
      {"secret wrong in its first character only",
       with_secret("\"6" + std::string(kSecret).substr(1) + "\""), not_ours},
      {"secret in capitals", with_secret("\"5EC7E75EC7E75EC7E75EC7E75EC7E75E\""), not_ours},
      {"secret null", with_secret("null"), not_ours},
      {"secret a number", with_secret("12345"), not_ours},
      {"secret in a list", with_secret("[\"" + std::string(kSecret) + "\"]"), not_ours},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir / "home/ran");
    Answer answer = bridge.answer(c.message);
    // The injected script settles on exactly this text; it must always parse.
    auto reply = nlohmann::json::parse(reply_text(answer), nullptr, false);
    ASSERT_FALSE(reply.is_discarded()) << reply_text(answer).substr(0, 200);
    if (c.answer == status) {
      ASSERT_TRUE(answer.ok) << answer.json;
      EXPECT_TRUE(reply["value"].is_object());
      EXPECT_FALSE(reply["value"]["online"].get<bool>());
    } else {
      EXPECT_FALSE(answer.ok);
      EXPECT_EQ(answer.json, c.answer);
    }
    EXPECT_EQ(testing::read_file(dir / "home/ran"), c.ran);
  }
  EXPECT_FALSE(state.managed());
}

}  // namespace
}  // namespace kova
