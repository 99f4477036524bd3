/*
 * Checks the exact JSON that get_status answers, first with no gateway and then with one, from the
 * same Dispatcher.
 */
#include <gtest/gtest.h>

#include "app/dispatcher.h"
#include "tests/support/test_support.h"

namespace kova {
namespace {

using DispatchStatus = testing::PortFreeTest;

// The temporary bin folder gets no programs, so both installed flags stay false, even once the
// gateway is online. Args of any shape here are ignored, a bare string included.
TEST_F(DispatchStatus, AnswersTheRecordAsThePageReceivesIt) {
  testing::TempDir dir;
  FixedEnvironment env = testing::test_environment(dir / "bin", dir / "home");
  GatewayState state;
  Dispatcher dispatcher(state, env);
  const char* expected =
      R"({"online":false,"managed":false,"kovaInstalled":false,"uvInstalled":false,"message":"Ready to install Kova"})";
  for (const char* request : {R"({"command":"get_status"})",
                              R"({"command":"get_status","args":{}})",
                              R"({"command":"get_status","args":{"which":5,"extra":[1,2]}})",
                              R"({"command":"get_status","args":"not an object"})"}) {
    Answer answer = dispatcher.handle(request);
    EXPECT_TRUE(answer.ok) << request;
    EXPECT_EQ(answer.json, expected) << request;
  }
  testing::FakeGateway gateway;
  Answer online = dispatcher.handle(R"({"command":"get_status"})");
  EXPECT_TRUE(online.ok);
  // An ordinary literal, since a raw one would keep the escapes as text. The dash must arrive as
  // its three UTF-8 bytes, not as a JSON escape.
  EXPECT_EQ(online.json,
            "{\"online\":true,\"managed\":false,\"kovaInstalled\":false,\"uvInstalled\":false,"
            "\"message\":\"Online \xE2\x80\x94 desk is ready\"}");
}

}  // namespace
}  // namespace kova
