#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "runtime/gateway/health_probe.h"
#include "tests/support/test_support.h"

namespace kova {
namespace {

using testing::FakeGateway;
using HealthProbe = testing::PortFreeTest;

TEST_F(HealthProbe, NothingListeningIsOffline) {
  EXPECT_FALSE(gateway_online());
}

TEST_F(HealthProbe, OnlyATimely2xxAnswerIsOnline) {
  struct Case {
    std::vector<std::string> options;
    bool online;
  };
  const Case cases[] = {
      {{"--status", "200"}, true},
      {{"--status", "204"}, true},
      {{"--status", "299"}, true},
      {{"--status", "301"}, false},
      {{"--status", "404"}, false},
      {{"--status", "500"}, false},
      {{"--status", "200", "--header-delay-ms", "300"}, true},
      {{"--status", "200", "--header-delay-ms", "900"}, false},
      {{"--mode", "silent"}, false},
      {{"--mode", "close"}, false},
      {{"--mode", "garbage"}, false},
      {{"--mode", "cut"}, false},
      {{"--mode", "drip"}, false},
  };
  for (const auto& c : cases) {
    FakeGateway gateway(c.options);
    std::string name;
    for (const auto& o : c.options) name += o + " ";
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(gateway_online(), c.online) << name;
    // A gateway that stalls must never hold a command: the probe gives up at its own limit.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3)) << name;
  }
}

TEST_F(HealthProbe, ProxySettingsNeverDivertLoopback) {
  FakeGateway gateway({"--status", "200"});
  // Point every proxy variable at a port where nothing listens; a probe that obeyed them would fail.
  const char* names[] = {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"};
  for (auto name : names) setenv(name, "http://127.0.0.1:9", 1);
  unsetenv("no_proxy");
  unsetenv("NO_PROXY");
  bool online = gateway_online();
  for (auto name : names) unsetenv(name);
  EXPECT_TRUE(online);
}

}  // namespace
}  // namespace kova
