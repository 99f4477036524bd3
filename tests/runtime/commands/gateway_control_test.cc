#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "runtime/commands/gateway_control.h"
#include "runtime/process/platform.h"
#include "runtime/process/process_ending.h"
#include "tests/support/test_support.h"

namespace kova {
namespace {

using std::chrono::milliseconds;
using testing::FakeClock;
using testing::FakeGateway;
using testing::PacedClock;
using testing::TempDir;
using testing::file_exists;
using testing::kNoProcess;
using testing::process_exists;
using testing::read_file;
using testing::spawn_until_listening;
using testing::write_file;
using testing::write_script;

class GatewayControl : public testing::PortFreeTest {
 protected:
  void SetUp() override {
    PortFreeTest::SetUp();
    std::filesystem::create_directories(dir / "home");
    write_file(dir / "bin/uv", "", 0755);
    // Every tool the launcher might run notes that it ran; none should, unless a test says so.
    write_script(dir / "bin/curl", "echo curl >> \"$HOME/ran\"; exit 1\n");
    write_script(dir / "bin/pkill", "echo pkill >> \"$HOME/ran\"\n");
  }
  void TearDown() override {
    EXPECT_FALSE(file_exists(home("ran"))) << read_file(home("ran"));
    {
      auto lock = state.lock();
      if (lock.slot() && lock.slot()->pid() != kNoProcess) {
        (void)lock.slot()->kill();
        (void)lock.slot()->wait();
      }
    }
    PortFreeTest::TearDown();
  }
  std::string home(const std::string& relative) const { return dir / ("home/" + relative); }
  void kova(const std::vector<std::string>& gateway_options) {
    testing::write_fake_kova(dir / "bin/kova", gateway_options);
  }
  std::optional<pid_t> recorded_pid() {
    auto lock = state.lock();
    if (!lock.slot()) return std::nullopt;
    return lock.slot()->pid();
  }

  TempDir dir;
  FixedEnvironment env = testing::test_environment(dir / "bin", dir / "home");
  GatewayState state;
  FakeClock clock;
};

const std::vector<std::string> kNeverListens = {"--start-delay-ms", "600000"};

TEST_F(GatewayControl, AnswersAtTheFirstProbeWithoutAPause) {
  kova({});
  auto result = start_gateway(state, env, clock, spawn_until_listening);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(to_json(*result), to_json({true, true, true, true, "Online — desk is ready"}));
  EXPECT_TRUE(clock.sleeps.empty());
  ASSERT_TRUE(recorded_pid());
  EXPECT_EQ(std::to_string(*recorded_pid()) + "\n", read_file(home("kova.pid")));
  EXPECT_EQ(read_file(home("kova.argv")), dir / "bin/kova\ngateway\nrun\n");
  EXPECT_EQ(read_file(home("kova.streams")), "/dev/null\n/dev/null\n/dev/null\n");
  EXPECT_EQ(getpgid(*recorded_pid()), *recorded_pid()) << "it leads a process group of its own";
  EXPECT_NE(getpgid(*recorded_pid()), getpgrp());
}

TEST_F(GatewayControl, StartUpWaitOutcomes) {
  struct Case {
    const char* name;
    std::vector<std::string> gateway_options;
    const char* error;  // nullptr: the gateway came up
  };
  const Case cases[] = {
      {"answers late", {"--start-delay-ms", "150"}, nullptr},
      {"exits with code 1",
       {"--start-delay-ms", "600000", "--exit-after-ms", "50", "--exit-code", "1"},
       "Gateway exited early (exit status: 1). Try Start again."},
      {"killed by SIGKILL",
       {"--start-delay-ms", "600000", "--kill-self-after-ms", "50"},
       "Gateway exited early (signal: 9 (SIGKILL)). Try Start again."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GatewayState case_state;
    PacedClock paced;
    kova(c.gateway_options);
    auto result = start_gateway(case_state, env, paced);
    ASSERT_FALSE(paced.sleeps.empty());
    EXPECT_EQ(paced.sleeps.size(),
              static_cast<size_t>(std::count(paced.sleeps.begin(), paced.sleeps.end(), milliseconds(400))));
    auto lock = case_state.lock();
    if (!c.error) {
      ASSERT_TRUE(result.ok()) << result.error();
      EXPECT_EQ(result->message, "Online — desk is ready");
      ASSERT_TRUE(lock.slot());
      (void)lock.slot()->kill();
      (void)lock.slot()->wait();
    } else {
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(result.error(), c.error);
      EXPECT_FALSE(lock.slot()) << "an exited gateway is no longer recorded";
      pid_t pid = std::stoi(read_file(home("kova.pid")));
      EXPECT_FALSE(process_exists(pid)) << "the exited gateway is reaped";
    }
  }
}

TEST_F(GatewayControl, ChildKilledFromOutsideDuringTheWait) {
  // At the first pause someone else (a user, a session manager) ends the gateway.
  class KillingClock : public FakeClock {
   public:
    explicit KillingClock(std::string pid_file) : pid_file_(std::move(pid_file)) {}
    void sleep_for(milliseconds duration) override {
      FakeClock::sleep_for(duration);
      if (killed) return;
      for (int i = 0; i < 1000 && read_file(pid_file_).empty(); ++i) {
        std::this_thread::sleep_for(milliseconds(5));
      }
      killed = std::stoi(read_file(pid_file_));
      ::kill(killed, SIGTERM);
      for (int i = 0; i < 1000 && !testing::is_zombie(killed); ++i) {
        std::this_thread::sleep_for(milliseconds(5));
      }
    }
    pid_t killed = 0;

   private:
    std::string pid_file_;
  } killing(home("kova.pid"));
  kova(kNeverListens);
  auto result = start_gateway(state, env, killing);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "Gateway exited early (signal: 15 (SIGTERM)). Try Start again.");
  EXPECT_EQ(std::count(killing.sleeps.begin(), killing.sleeps.end(), milliseconds(400)), 1)
      << "noticed at the first round after the kill";
  EXPECT_FALSE(recorded_pid());
  ASSERT_NE(killing.killed, 0);
  EXPECT_FALSE(process_exists(killing.killed)) << "reaped, no zombie left";
}

TEST_F(GatewayControl, DeadlineLeavesTheChildRunningUntilTheNextStartEndsIt) {
  // A hung child that would still finish its work when asked to: it must be asked (SIGTERM)
  // before it is killed.
  kova({"--start-delay-ms", "600000", "--on-term", "drain", "--drain-ms", "100", "--mark-file",
        home("drained")});
  auto start = clock.now();
  auto late = start_gateway(state, env, clock);
  ASSERT_FALSE(late.ok());
  EXPECT_EQ(late.error(), "Gateway did not become ready in time. Try Start again.");
  EXPECT_GE(clock.now() - start, std::chrono::seconds(45));
  EXPECT_LT(clock.now() - start, std::chrono::milliseconds(45400));
  auto old_pid = recorded_pid();
  ASSERT_TRUE(old_pid);
  EXPECT_TRUE(process_exists(*old_pid));
  EXPECT_FALSE(testing::is_zombie(*old_pid));
  // Fake time ran through the wait in a moment; the fake must have set up its handler by now.
  ASSERT_TRUE(testing::wait_until_catching(*old_pid, SIGTERM));

  kova({});
  PacedClock paced;
  auto again = start_gateway(state, env, paced);
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_EQ(read_file(home("drained")), "drained\n") << "the old child got SIGTERM and finished";
  EXPECT_FALSE(process_exists(*old_pid)) << "the old child is reaped";
  EXPECT_NE(recorded_pid(), old_pid);
}

TEST_F(GatewayControl, AlreadyOnlineStartsNothing) {
  struct Case {
    const char* name;
    bool recorded;
    bool uv;
    const char* json;
  };
  const Case cases[] = {
      {"nothing recorded", false, false,
       R"({"online":true,"managed":false,"kovaInstalled":true,"uvInstalled":false,"message":"Already online"})"},
      {"child recorded", true, true,
       R"({"online":true,"managed":true,"kovaInstalled":true,"uvInstalled":true,"message":"Already online"})"},
  };
  FakeGateway outside;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GatewayState case_state;
    if (c.recorded) case_state.lock().slot().emplace(Child(kNoProcess));
    if (!c.uv) std::filesystem::remove(dir / "bin/uv");
    auto result = start_gateway(case_state, env, clock);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(to_json(*result), c.json);
    EXPECT_EQ(case_state.lock().slot().has_value(), c.recorded);
    write_file(dir / "bin/uv", "", 0755);
  }
  EXPECT_TRUE(clock.sleeps.empty());
}

TEST_F(GatewayControl, FailuresBeforeTheWait) {
  struct Case {
    const char* name;
    bool uv;
    const char* kova_path;  // a kova that exists but cannot be started, or none
    const char* error;
    bool slot_kept;
  };
  const Case cases[] = {
      {"installation fails", false, nullptr, "uv installer exited with an error", true},
      {"gateway cannot start", true, "home/.local/bin/kova",
       "Could not start Kova gateway: Permission denied (os error 13)", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GatewayState case_state;
    case_state.lock().slot().emplace(Child(kNoProcess));
    if (c.uv) {
      write_file(dir / "bin/uv", "", 0755);
    } else {
      std::filesystem::remove(dir / "bin/uv");
    }
    if (c.kova_path) write_file(dir / c.kova_path, "#!/bin/sh\n", 0644);
    auto result = start_gateway(case_state, env, clock);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), c.error);
    EXPECT_EQ(case_state.lock().slot().has_value(), c.slot_kept);
  }
  EXPECT_EQ(read_file(home("ran")), "curl\n") << "the installer's download, once";
  std::filesystem::remove(home("ran"));
}

TEST_F(GatewayControl, PoisonedAfterTheStartReleasesTheNewProcess) {
  kova(kNeverListens);
  std::optional<pid_t> started;
  auto poison_then_spawn = [&](const Command& command, const Environment& environment) {
    auto child = spawn(command, environment);
    if (child) started = child->pid();
    testing::poison(state);
    return child;
  };
  auto result = start_gateway(state, env, clock, poison_then_spawn);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "Internal lock error");
  ASSERT_TRUE(started);
  EXPECT_FALSE(recorded_pid());
  EXPECT_TRUE(process_exists(*started));
  EXPECT_FALSE(testing::is_zombie(*started));
  Child unrecorded(*started);
  (void)unrecorded.kill();
  (void)unrecorded.wait();
}

TEST_F(GatewayControl, PoisonedDuringTheWaitLeavesTheSlot) {
  // A clock that poisons the lock at the first pause, between two rounds of the wait.
  class PoisoningClock : public FakeClock {
   public:
    explicit PoisoningClock(GatewayState& target) : target_(target) {}
    void sleep_for(milliseconds duration) override {
      FakeClock::sleep_for(duration);
      testing::poison(target_);
    }

   private:
    GatewayState& target_;
  } poisoning(state);
  kova(kNeverListens);
  auto result = start_gateway(state, env, poisoning);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "Internal lock error");
  EXPECT_EQ(poisoning.sleeps.size(), 1u);
  ASSERT_TRUE(recorded_pid());
  EXPECT_TRUE(process_exists(*recorded_pid()));
}

TEST_F(GatewayControl, StopEndsAndReapsTheRecordedChild) {
  kova({});
  ASSERT_TRUE(start_gateway(state, env, clock, spawn_until_listening).ok());
  pid_t pid = *recorded_pid();
  PacedClock paced;
  const auto start = paced.now();
  auto result = stop_gateway(state, env, paced);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(to_json(*result),
            R"({"online":false,"managed":false,"kovaInstalled":true,"uvInstalled":true,"message":"Offline"})");
  EXPECT_FALSE(process_exists(pid)) << "ended and reaped, no zombie left";
  EXPECT_FALSE(recorded_pid());
  ASSERT_FALSE(paced.sleeps.empty());
  EXPECT_EQ(paced.sleeps.back(), milliseconds(300));
  EXPECT_LT(paced.now() - start, kStopGrace) << "a gateway that ends at once costs no grace";
}

// SIGTERM first: a gateway that finishes its work in half a second is let finish, and Stop takes
// about that long, not the grace.
TEST_F(GatewayControl, StopLetsADrainingGatewayFinish) {
  kova({"--on-term", "drain", "--drain-ms", "500", "--mark-file", home("drained")});
  ASSERT_TRUE(start_gateway(state, env, clock, spawn_until_listening).ok());
  pid_t pid = *recorded_pid();
  auto began = std::chrono::steady_clock::now();
  auto result = stop_gateway(state, env, system_clock());
  auto took = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - began);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result->message, "Offline");
  EXPECT_EQ(read_file(home("drained")), "drained\n");
  EXPECT_FALSE(process_exists(pid));
  EXPECT_GE(took, milliseconds(800)) << "the drain and the pause";
  EXPECT_LT(took, kStopGrace - milliseconds(1000)) << "the gateway's own time, not the grace";
  std::printf("Stop of a gateway draining for 500 ms took %lld ms\n",
              static_cast<long long>(took.count()));
}

// The gateway's group is ours until it is empty. Whoever finds its first process ended (a status
// poll, which leaves the grace to the background; the start-up wait; Stop) ends what is left of
// the group, and Stop's grace covers the whole group: it is over when nothing of the group is
// left, not when the first process is. A worker left serving would keep the port for good, and
// Stop would call our own gateway an outside one. Whatever SIGTERM does not end is killed after
// the grace, and Stop never hangs.
TEST_F(GatewayControl, EndsEverythingLeftInItsGroup) {
  enum class By { kStatusPoll, kStartUpWait, kStop };
  struct Case {
    const char* name;
    std::vector<std::string> gateway_options;
    By by;
    char wait_for;         // the first process's state to wait for before acting ('Z', 'T'), or 0
    bool drains;           // its last process writes "drained" as it ends, in real time
    bool takes_the_grace;  // on a paced clock
    const char* outcome;   // the status poll's or Stop's message, or the start's error
  };
  const std::vector<std::string> crashes_serving = {"--worker", "--supervisor-dies-after-ms", "200"};
  const Case cases[] = {
      {"first process crashed, its worker serves: a status poll", crashes_serving, By::kStatusPoll,
       'Z', false, false, "Offline"},
      {"first process crashed, its worker serves: Stop", crashes_serving, By::kStop, 'Z', false,
       false, "Offline"},
      {"first process crashed while its worker started: the start-up wait",
       {"--worker", "--start-delay-ms", "600000", "--supervisor-dies-after-ms", "100"},
       By::kStartUpWait, 0, false, false,
       "Gateway exited early (signal: 9 (SIGKILL)). Try Start again."},
      {"first process ends at once on SIGTERM, its worker drains for 2 s: Stop",
       {"--worker", "--on-term", "drain", "--drain-ms", "2000", "--mark-file", home("drained")},
       By::kStop, 0, true, false, "Offline"},
      {"stopped by job control: Stop",
       {"--on-term", "drain", "--drain-ms", "300", "--mark-file", home("drained"),
        "--suspend-after-ms", "300"},
       By::kStop, 'T', true, false, "Offline"},
      {"a helper in its group ignores SIGTERM: Stop", {"--helper", home("helper.pid")}, By::kStop,
       0, false, true, "Offline"},
      {"the gateway ignores SIGTERM: Stop", {"--on-term", "ignore"}, By::kStop, 0, false, true,
       "Offline"},
      // The group alone would miss the leader, which then never ends: Stop would wait for good.
      {"its first process left the group, its worker stayed: Stop", {"--worker", "--leave-group"},
       By::kStop, 0, false, false, "Offline"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(home("drained"));
    std::filesystem::remove(home("helper.pid"));
    GatewayState case_state;
    kova(c.gateway_options);
    PacedClock paced;
    Clock& case_clock = c.drains ? system_clock() : static_cast<Clock&>(paced);
    pid_t pid = 0;
    milliseconds took{};
    if (c.by == By::kStartUpWait) {
      auto result = start_gateway(case_state, env, paced);
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(result.error(), c.outcome);
      pid = std::stoi(read_file(home("kova.pid")));
    } else {
      ASSERT_TRUE(start_gateway(case_state, env, case_clock, spawn_until_listening).ok());
      pid = case_state.lock().slot()->pid();
      if (c.wait_for) {
        ASSERT_TRUE(testing::wait_for_state(pid, c.wait_for));
      }
      const auto began = case_clock.now();
      if (c.by == By::kStatusPoll) {
        EXPECT_TRUE(collect_ended_gateway(case_state, case_clock));
        EXPECT_FALSE(get_status(case_state, env).managed);
        case_state.endings().wait();
        took = std::chrono::duration_cast<milliseconds>(case_clock.now() - began);
        EXPECT_EQ(get_status(case_state, env).message, c.outcome);
      } else {
        auto result = stop_gateway(case_state, env, case_clock);
        took = std::chrono::duration_cast<milliseconds>(case_clock.now() - began);
        ASSERT_TRUE(result.ok()) << result.error();
        EXPECT_EQ(result->message, c.outcome);
      }
      if (c.drains) {
        std::printf("%s: took %lld ms\n", c.name, static_cast<long long>(took.count()));
      }
    }
    EXPECT_FALSE(case_state.lock().slot());
    EXPECT_FALSE(process_exists(pid)) << "the first process is collected";
    EXPECT_EQ(testing::live_group_members(pid), std::vector<pid_t>()) << "its group is empty";
    EXPECT_FALSE(testing::gateway_port_in_use()) << "the port is free";
    if (c.drains) {
      EXPECT_EQ(read_file(home("drained")), "drained\n") << "let finish, not killed";
    }
    if (c.takes_the_grace) {
      EXPECT_GE(took, kStopGrace);
      // SIGKILL reaches the whole group at once: a helper it missed would cost the kill wait.
      EXPECT_LT(took, kStopGrace + milliseconds(1000));
    } else {
      EXPECT_LT(took, kStopGrace);
    }
  }
}

// At Start the port may be held by something that the first, quick probe did not hear. The holder
// is heard patiently: any answer means it is alive and is never ended (a slow or degraded Kova
// gateway is named as not ready). Only a Kova gateway, by its arguments (or a worker in one's
// group), that says nothing (hung, stopped) is asked to end, with SIGTERM and SIGCONT, and never
// killed: it is not our child. Anything else is the user's to close, and Start says so, naming
// the program when it can be seen.
TEST_F(GatewayControl, StartFindsThePortHeld) {
  using testing::Shape;
  const std::string other_program =
      "Port 18792 is in use by another program (fake_gateway, PID @). Close it and try Start again.";
  const std::string not_ready =
      "Port 18792 is held by a Kova gateway that answers but is not ready (kova, PID @). Wait "
      "for it or end it, then try Start again.";
  enum class Outcome { kEndedAndStarted, kRefused };
  struct Case {
    const char* name;
    std::vector<std::string> holder_options;
    Shape shape;
    Outcome outcome;
    std::string error;  // kRefused: '@' stands for the holder's id
    bool own_group = true;
    bool visible = true;  // the lookup sees the holder, as it does every process of the user
    char wait_for = 0;    // the holder's state to wait for ('T'), or 0
    bool drains = false;
    bool takes_the_grace = false;
    bool worker_of_a_gateway = false;  // the holder is a child of a Kova gateway, in its group
  };
  const std::string stuck =
      "Port 18792 is held by a Kova gateway that does not respond (kova, PID @). End it with kill "
      "-9 @ and try Start again.";
  const Case cases[] = {
      {"hung gateway", {"--mode", "hang"}, Shape::kKova, Outcome::kEndedAndStarted, ""},
      {"hung gateway run by Python", {"--mode", "hang"}, Shape::kPython, Outcome::kEndedAndStarted,
       ""},
      {"hung gateway run as a Python module", {"--mode", "hang"}, Shape::kPythonModule,
       Outcome::kEndedAndStarted, ""},
      {"hung worker of a gateway", {"--mode", "hang"}, Shape::kFake, Outcome::kEndedAndStarted, "",
       true, true, 0, false, false, true},
      {"stopped gateway",
       {"--on-term", "drain", "--drain-ms", "200", "--mark-file", home("drained"),
        "--suspend-after-ms", "0"},
       Shape::kKova, Outcome::kEndedAndStarted, "", true, true, 'T', true},
      // Ready, but more slowly than the status probe waits: Start says what the next poll shows.
      {"gateway answering 2xx in 1.5 s", {"--header-delay-ms", "1500"}, Shape::kKova,
       Outcome::kRefused, not_ready},
      {"gateway answering 503", {"--status", "503"}, Shape::kKova, Outcome::kRefused, not_ready},
      {"hung gateway deaf to SIGTERM", {"--mode", "hang", "--on-term", "ignore"}, Shape::kKova,
       Outcome::kRefused, stuck, true, true, 0, false, true},
      {"a tunnel whose command line holds the words", {"--mode", "hang"}, Shape::kTunnel,
       Outcome::kRefused,
       "Port 18792 is in use by another program (ssh, PID @). Close it and try Start again."},
      {"another program answering 2xx in 1.5 s", {"--header-delay-ms", "1500"}, Shape::kFake,
       Outcome::kRefused, other_program},
      {"another program leading its own group", {"--mode", "hang"}, Shape::kFake,
       Outcome::kRefused, other_program},
      {"another program on 127.0.0.1", {"--mode", "hang"}, Shape::kFake, Outcome::kRefused,
       other_program, false},
      {"another program on every IPv4 address", {"--mode", "hang", "--address", "0.0.0.0"},
       Shape::kFake, Outcome::kRefused, other_program, false},
      {"another program on every address", {"--mode", "hang", "--address", "::"}, Shape::kFake,
       Outcome::kRefused, other_program, false},
      {"another user's program", {"--mode", "hang"}, Shape::kFake, Outcome::kRefused,
       "Port 18792 is in use by another program. Close it and try Start again.", false, false},
  };
  const PortListenerLookup sees_nobody = [](std::uint16_t) { return std::vector<pid_t>(); };
  // The silent holders are heard briefly, so the table runs in seconds; the slow gateway is heard
  // exactly as the launcher hears it.
  const ProbeSchedule brief{milliseconds(200), 2, milliseconds(500)};
  // A Kova gateway that serves from a worker it started: a shell named as Python runs a `kova`
  // script, which starts the fake beside it and waits.
  std::filesystem::create_directories(dir / "worker");
  std::filesystem::create_symlink("/bin/sh", dir / "worker/python3");
  write_script(dir / "worker/kova", "\"$FAKE\" \"$@\" & wait\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(home("kova.pid"));
    std::filesystem::remove(home("drained"));
    std::filesystem::remove(home("signals"));
    std::vector<std::string> options = c.holder_options;
    // A holder that must be left alone notes every SIGTERM and SIGCONT it gets.
    if (c.outcome != Outcome::kEndedAndStarted && !c.takes_the_grace) {
      options.insert(options.end(), {"--note-signals", home("signals")});
    }
    Command command = testing::shaped_fake_gateway(c.shape, dir / "shapes", options);
    LayeredEnvironment holder_env(env);
    if (c.worker_of_a_gateway) {
      holder_env.put("FAKE", testing::fake_gateway_path());
      command.args.insert(command.args.begin(), {dir / "worker/kova", "gateway", "run"});
      command.program = dir / "worker/python3";
    }
    command.own_process_group = c.own_group;
    auto started = spawn(command, holder_env);
    ASSERT_TRUE(started.ok()) << started.error();
    // Should the case fail half-way, its holder must not stay on the port for the next one.
    struct EndOnExit {
      Child& child;
      ~EndOnExit() {
        if (child.group_leader()) ::kill(-child.pid(), SIGKILL);
        if (child.kill().ok()) (void)child.wait();
      }
    } end_on_exit{started.value()};
    const pid_t holder = started->pid();
    // Without a connection: the fake serves one at a time, and a slow one would hold up the rest.
    for (int i = 0; i < 1000 && !port_taken(18792); ++i) {
      std::this_thread::sleep_for(milliseconds(5));
    }
    if (c.wait_for) {
      ASSERT_TRUE(testing::wait_for_state(holder, c.wait_for));
    }
    kova({});
    GatewayState case_state;
    PacedClock paced;
    const auto began = paced.now();
    const bool answers = c.error.find("answers") != std::string::npos ||
                         c.holder_options.front() == "--header-delay-ms";
    auto result = start_gateway(case_state, env, paced, spawn_until_listening,
                                c.visible ? PortListenerLookup(port_listener_pids) : sees_nobody,
                                answers ? ProbeSchedule{} : brief);
    const auto took = paced.now() - began;
    if (c.outcome == Outcome::kEndedAndStarted) {
      ASSERT_TRUE(result.ok()) << result.error();
      EXPECT_EQ(result->message, "Online — desk is ready");
      EXPECT_TRUE(testing::is_zombie(holder) || !process_exists(holder)) << "the old gateway ended";
      EXPECT_EQ(testing::live_group_members(holder), std::vector<pid_t>());
      EXPECT_LT(took, kStopGrace);
      if (c.drains) {
        EXPECT_EQ(read_file(home("drained")), "drained\n") << "SIGCONT let it finish";
      }
      auto lock = case_state.lock();
      (void)lock.slot()->kill();
      (void)lock.slot()->wait();
      continue;
    }
    EXPECT_TRUE(process_exists(holder) && !testing::is_zombie(holder)) << "not ours to end";
    EXPECT_FALSE(file_exists(home("kova.pid"))) << "no gateway was started";
    EXPECT_FALSE(case_state.lock().slot());
    if (c.takes_the_grace) {
      EXPECT_GE(took, kStopGrace) << "asked to end, and given the grace";
      EXPECT_LT(took, kStopGrace + milliseconds(1000)) << "and nothing after it";
    } else {
      EXPECT_LT(took, kStopGrace);
      EXPECT_FALSE(file_exists(home("signals"))) << "never signalled: " << read_file(home("signals"));
    }
    std::string expected = c.error;
    for (auto at = expected.find('@'); at != std::string::npos; at = expected.find('@')) {
      expected.replace(at, 1, std::to_string(holder));
    }
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), expected);
  }
}

// The patient hearing is counted in probes, each given its whole limit on the real clock: a
// gateway busy for longer than one probe is heard by the second and left alone, and Start's
// answer agrees with the status poll that follows it (empty `error`: online).
TEST_F(GatewayControl, PatientHearingGivesEachProbeItsLimit) {
  const std::string not_ready =
      "Port 18792 is held by a Kova gateway that answers but is not ready (kova, PID @). Wait "
      "for it or end it, then try Start again.";
  struct Case {
    const char* name;
    std::vector<std::string> options;
    bool ended;         // a silent gateway: ended, and ours started
    std::string error;  // a live one: its sentence, or empty for "Already online"
    int requests;       // every probe it heard: the quick one, the patient ones, then after a 2xx
                        // the status probe's
  };
  const Case cases[] = {
      {"silent", {"--mode", "silent"}, true, "", 3},
      {"busy for 4 s, then answering", {"--busy-ms", "4000"}, false, "", 4},
      {"answering in 2.7 s", {"--header-delay-ms", "2700"}, false, not_ready, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(home("requests"));
    std::vector<std::string> options = c.options;
    options.insert(options.end(), {"--log-file", home("requests"), "--log-times"});
    std::optional<FakeGateway> holder(std::in_place, options, testing::Shape::kKova);
    kova({});
    GatewayState case_state;
    auto result = start_gateway(case_state, env, system_clock(), spawn_until_listening);
    const std::string requests = read_file(home("requests"));
    EXPECT_EQ(std::count(requests.begin(), requests.end(), '\n'), c.requests) << requests;
    if (c.ended) {
      ASSERT_TRUE(result.ok()) << result.error();
      auto lock = case_state.lock();
      (void)lock.slot()->kill();
      (void)lock.slot()->wait();
      continue;
    }
    EXPECT_TRUE(process_exists(holder->pid()));
    if (c.error.empty()) {
      ASSERT_TRUE(result.ok()) << result.error();
      EXPECT_EQ(result->message, "Already online");
      EXPECT_TRUE(get_status(case_state, env).online) << "the next poll says the same";
      continue;
    }
    std::string expected = c.error;
    expected.replace(expected.find('@'), 1, std::to_string(holder->pid()));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), expected);
    EXPECT_FALSE(get_status(case_state, env).online) << "the next poll says the same";
  }
}

// The holder found is held from that moment: should it end and its id pass to another process
// before it is asked to end, the other process gets nothing. Here a pre-forking gateway's first
// process dies while its second goes on holding the port, and its id is handed out again.
TEST_F(GatewayControl, StartNeverSignalsAHolderIdTakenByAnother) {
  if (testing::ran_where_process_ids_can_be_chosen()) return;
  std::filesystem::create_directories(dir / "shapes");
  std::filesystem::create_symlink(testing::fake_gateway_path(), dir / "shapes/kova");
  auto first = spawn({dir / "shapes/kova",
                      {"gateway", "run", "--mode", "hang", "--share-listener", home("second.pid")}},
                     env);
  ASSERT_TRUE(first.ok()) << first.error();
  for (int i = 0; i < 1000 && !file_exists(home("second.pid")); ++i) {
    std::this_thread::sleep_for(milliseconds(5));
  }
  const pid_t second = std::stoi(read_file(home("second.pid")));
  struct EndOnExit {
    pid_t pid;
    ~EndOnExit() { ::kill(pid, SIGKILL); }
  } end_second{second};
  const pid_t reused = first->pid();

  // At the first pause of the patient hearing the first process is gone, and its id is another's.
  class ReusingClock : public PacedClock {
   public:
    ReusingClock(Child& first, const Environment& env, std::string notes)
        : first_(first), env_(env), notes_(std::move(notes)) {}
    void sleep_for(milliseconds duration) override {
      PacedClock::sleep_for(duration);
      if (taker || !error.empty()) return;
      const pid_t id = first_.pid();
      (void)first_.kill();
      (void)first_.wait();
      auto started = testing::spawn_with_pid(
          {"sh", {"-c", "trap 'echo TERM >> \"$0\"' TERM; trap 'echo CONT >> \"$0\"' CONT; "
                        "while :; do sleep 0.02; done", notes_}},
          env_, id);
      if (started) {
        taker.emplace(std::move(started.value()));
      } else {
        error = started.error();
      }
    }
    std::optional<Child> taker;
    std::string error;

   private:
    Child& first_;
    const Environment& env_;
    std::string notes_;
  } reusing(first.value(), env, home("taker.signals"));

  kova({});
  auto result = start_gateway(state, env, reusing, spawn_until_listening, port_listener_pids,
                              ProbeSchedule{milliseconds(200), 2, milliseconds(500)});
  if (!reusing.error.empty() && testing::ran_in_a_pid_namespace_of_its_own()) return;
  ASSERT_EQ(reusing.error, "");
  ASSERT_TRUE(reusing.taker);
  EXPECT_EQ(reusing.taker->pid(), reused);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result->message, "Online — desk is ready") << "the second process ended on SIGTERM";
  EXPECT_TRUE(testing::wait_until_gone(second));
  std::this_thread::sleep_for(milliseconds(100));
  EXPECT_FALSE(file_exists(home("taker.signals"))) << read_file(home("taker.signals"));
  EXPECT_TRUE(process_exists(reused) && !testing::is_zombie(reused));
  (void)reusing.taker->kill();
  (void)reusing.taker->wait();
}

// A gateway that left the group it was started in: the group is gone, the process is not.
TEST_F(GatewayControl, StopReachesThePidWhenTheGroupIsGone) {
  std::vector<std::string> options = kNeverListens;
  options.push_back("--leave-group");
  kova(options);
  auto started = start_gateway(state, env, clock);
  ASSERT_FALSE(started.ok());
  pid_t pid = *recorded_pid();
  for (int i = 0; i < 1000 && getpgid(pid) == pid; ++i) std::this_thread::sleep_for(milliseconds(5));
  ASSERT_NE(getpgid(pid), pid) << "the fake did not leave its group";
  PacedClock paced;
  auto result = stop_gateway(state, env, paced);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result->message, "Offline");
  EXPECT_FALSE(process_exists(pid)) << "killed by its pid and reaped";
}

// With nothing recorded, Stop asks the Kova gateway that holds the port to end, however it was
// started, with the grace and never SIGKILL, and signals nothing else: not a program that merely
// mentions the words, not a Kova gateway serving another port, not another program on the port.
TEST_F(GatewayControl, StopWithNothingRecorded) {
  using testing::Shape;
  const std::string offline =
      R"({"online":false,"managed":false,"kovaInstalled":false,"uvInstalled":true,"message":"Offline"})";
  const std::string still_online =
      R"j({"online":true,"managed":false,"kovaInstalled":false,"uvInstalled":true,"message":"Still online (started outside Kova)"})j";
  struct Case {
    const char* name;
    std::optional<Shape> shape;  // what holds the port; nothing when nothing does
    std::vector<std::string> options;
    bool real_time;   // it drains in real time; otherwise the grace is waited out on a paced clock
    bool signalled;   // it is asked to end
    std::string json;
  };
  const std::vector<std::string> drains = {"--on-term", "drain", "--drain-ms", "500",
                                           "--mark-file", home("drained")};
  const std::vector<std::string> noting = {"--note-signals", home("signals")};
  const Case cases[] = {
      {"nothing answers", std::nullopt, {}, false, false, offline},
      {"an outside gateway finishes its work", Shape::kKova, drains, true, true, offline},
      {"an outside gateway run as a Python module", Shape::kPythonModule, drains, true, true,
       offline},
      {"an outside gateway deaf to SIGTERM", Shape::kKova, {"--on-term", "ignore"}, false, true,
       still_online},
      {"another program answers on the port", Shape::kFake, noting, false, false, still_online},
  };
  // Bystanders for every case: a tunnel whose command line ends in the words, and the user's
  // second gateway, on a port of its own. Each notes any signal it gets.
  FakeGateway tunnel({"--port", "19002", "--note-signals", home("tunnel.signals")}, Shape::kTunnel);
  FakeGateway second({"--port", "19001", "--note-signals", home("second.signals")}, Shape::kKova);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(home("drained"));
    std::filesystem::remove(home("signals"));
    std::optional<FakeGateway> outside;
    if (c.shape) outside.emplace(c.options, *c.shape);
    GatewayState case_state;
    PacedClock paced;
    const auto began = std::chrono::steady_clock::now();
    auto result = stop_gateway(case_state, env, c.real_time ? system_clock() : paced);
    const auto took = std::chrono::steady_clock::now() - began;
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(to_json(*result), c.json);
    if (c.real_time) {
      EXPECT_EQ(read_file(home("drained")), "drained\n") << "let finish";
      EXPECT_LT(took, kStopGrace) << "no longer than the gateway needed";
    } else if (c.signalled) {
      EXPECT_GE(paced.now() - FakeClock::TimePoint{}, kStopGrace) << "given the grace";
      EXPECT_LT(paced.now() - FakeClock::TimePoint{}, kStopGrace + milliseconds(500));
      EXPECT_TRUE(process_exists(outside->pid())) << "no SIGKILL for a process we do not own";
    } else {
      EXPECT_EQ(paced.sleeps, std::vector<milliseconds>{milliseconds(300)}) << "nothing waited for";
    }
    EXPECT_FALSE(file_exists(home("signals"))) << read_file(home("signals"));
  }
  EXPECT_FALSE(file_exists(home("tunnel.signals"))) << read_file(home("tunnel.signals"));
  EXPECT_FALSE(file_exists(home("second.signals"))) << read_file(home("second.signals"));
}

// The flag and the sentence come from one probe: a gateway that answers every second request
// cannot make Stop say "Offline" while it reports the gateway online, or the reverse.
TEST_F(GatewayControl, StopAnswersFromOneProbe) {
  FakeGateway outside({"--mode", "flaky"});
  auto result = stop_gateway(state, env, clock);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result->message, result->online ? "Still online (started outside Kova)" : "Offline");
}

// A gateway whose first process crashed is ended in the background, its worker draining for a
// second: Start and Stop wait for that ending, so that neither takes the draining worker for a
// gateway started outside.
TEST_F(GatewayControl, StartAndStopWaitForAnEndingInTheBackground) {
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "Stop" : "Start");
    std::filesystem::remove(home("drained"));
    kova({"--worker", "--supervisor-dies-after-ms", "200", "--on-term", "drain", "--drain-ms",
          "1000", "--mark-file", home("drained")});
    GatewayState case_state;
    ASSERT_TRUE(start_gateway(case_state, env, system_clock(), spawn_until_listening).ok());
    const pid_t first = case_state.lock().slot()->pid();
    ASSERT_TRUE(testing::wait_for_state(first, 'Z'));
    ASSERT_TRUE(collect_ended_gateway(case_state, system_clock()));
    kova({});
    auto result = stop ? stop_gateway(case_state, env, system_clock())
                       : start_gateway(case_state, env, system_clock(), spawn_until_listening);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result->message, stop ? "Offline" : "Online — desk is ready");
    EXPECT_EQ(read_file(home("drained")), "drained\n");
    if (!stop) {
      auto lock = case_state.lock();
      ASSERT_TRUE(lock.slot());
      (void)lock.slot()->kill();
      (void)lock.slot()->wait();
    }
  }
}

}  // namespace
}  // namespace kova
