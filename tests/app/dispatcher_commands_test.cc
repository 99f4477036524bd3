#include <gtest/gtest.h>

#include <filesystem>

#include "app/dispatcher.h"
#include "tests/support/test_support.h"

namespace kova {
namespace {

using testing::FakeGateway;
using testing::read_file;
using testing::write_file;
using testing::write_script;

// Members are initialised in the order they are declared, and dispatcher is built from state, env
// and clock, with env built from dir. It therefore has to stay last.
class DispatchCommands : public testing::PortFreeTest {
 protected:
  // The empty kova and uv files are enough for both to be reported as installed. The home folder
  // must exist before a desk is opened, because the xdg-open script writes into it; it appends, so
  // a second opening would show as a second line.
  void SetUp() override {
    PortFreeTest::SetUp();
    std::filesystem::create_directories(dir / "home");
    write_file(dir / "bin/kova", "", 0755);
    write_file(dir / "bin/uv", "", 0755);
    write_script(dir / "bin/xdg-open", "printf '%s\\n' \"$@\" >> \"$HOME/opened\"\n");
  }
  // Failures here do not stop the test, so one run reports every wrong answer, each with its
  // request.
  void expect_answers(const char* request, bool ok, const std::string& json) {
    Answer answer = dispatcher.handle(request);
    EXPECT_EQ(answer.ok, ok) << request;
    EXPECT_EQ(answer.json, json) << request;
  }
  testing::TempDir dir;
  FixedEnvironment env = testing::test_environment(dir / "bin", dir / "home");
  GatewayState state;
  testing::FakeClock clock;
  Dispatcher dispatcher{state, env, clock};
};

TEST_F(DispatchCommands, AnswersAsThePageReceivesThem) {
  {
    // The inner block ends the gateway's life: requests inside it find it online, those after it
    // find it offline.
    FakeGateway gateway;
    expect_answers(R"({"command":"ensure_runtime","args":{"which":5}})", true,
                   R"({"online":true,"managed":false,"kovaInstalled":true,"uvInstalled":true,"message":"Kova is installed"})");
    expect_answers(R"({"command":"start_gateway","args":[1,2]})", true,
                   R"({"online":true,"managed":false,"kovaInstalled":true,"uvInstalled":true,"message":"Already online"})");
    expect_answers(R"({"command":"open_desk","args":{"which":"terminal","extra":{"a":1}}})", true, "null");
    expect_answers(R"({"command":"open_desk","args":{"which":"Terminal"}})", false, R"("Unknown desk")");
  }
  expect_answers(R"({"command":"open_desk","args":{"which":"control"}})", false, R"("Start Kova first")");
  expect_answers(R"({"command":"stop_gateway","args":"ignored"})", true,
                 R"({"online":false,"managed":false,"kovaInstalled":true,"uvInstalled":true,"message":"Offline"})");
  EXPECT_EQ(clock.sleeps.size(), 1u) << "the dispatcher's clock paces the stop";
  // Of the three open_desk requests only the first may leave a line: the second names an unknown
  // desk, as case counts, and the third comes when the gateway is gone.
  EXPECT_EQ(read_file(dir / "home/opened"), "http://127.0.0.1:18792/trade/\n");
}

// Without uv and with no gateway online, the start turns to the uv installer, and the curl
// script's exit status of 7 makes that fail. The answer is a plain JSON string, not a status
// record.
TEST_F(DispatchCommands, FailingStartRejectsWithTheBareSentence) {
  std::filesystem::remove(dir / "bin/uv");
  write_script(dir / "bin/curl", "exit 7\n");
  expect_answers(R"({"command":"start_gateway"})", false, R"("uv installer exited with an error")");
}

TEST_F(DispatchCommands, BadWhichIsRefusedWithoutProbingOrOpening) {
  // A gateway has to be running and logging, or the empty log at the end would prove nothing.
  FakeGateway gateway({"--log-file", dir / "requests"});
  struct Case {
    const char* request;
    const char* answer;
  };
  // Args that are not an object count as having no which, and so does the key Which. A null value
  // counts as present but of the wrong type. Integers and fractions are both called number.
  const Case cases[] = {
      {R"({"command":"open_desk"})", R"("argument `which` of command open_desk is missing")"},
      {R"({"command":"open_desk","args":{}})", R"("argument `which` of command open_desk is missing")"},
      {R"({"command":"open_desk","args":"trade"})", R"("argument `which` of command open_desk is missing")"},
      {R"({"command":"open_desk","args":["which"]})", R"("argument `which` of command open_desk is missing")"},
      {R"({"command":"open_desk","args":{"Which":"trade"}})",
       R"("argument `which` of command open_desk is missing")"},
      {R"({"command":"open_desk","args":{"which":null}})",
       R"("argument `which` of command open_desk must be a string, not null")"},
      {R"({"command":"open_desk","args":{"which":7}})",
       R"("argument `which` of command open_desk must be a string, not number")"},
      {R"({"command":"open_desk","args":{"which":1.5}})",
       R"("argument `which` of command open_desk must be a string, not number")"},
      {R"({"command":"open_desk","args":{"which":true}})",
       R"("argument `which` of command open_desk must be a string, not boolean")"},
      {R"({"command":"open_desk","args":{"which":{"desk":"trade"}}})",
       R"("argument `which` of command open_desk must be a string, not object")"},
      {R"({"command":"open_desk","args":{"which":["trade"]}})",
       R"("argument `which` of command open_desk must be a string, not array")"},
  };
  for (const auto& c : cases) expect_answers(c.request, false, c.answer);
  EXPECT_EQ(read_file(dir / "requests"), "") << "no probe was made";
  // Nothing creates this file unless a desk is opened, so the check relies on read_file giving an
  // empty string for an absent file.
  EXPECT_EQ(read_file(dir / "home/opened"), "");
}

}  // namespace
}  // namespace kova
