/*
 * Checks how kova's version is read from uv's tool listing, and what update_kova does on success,
 * refusal, failure and shutdown. The main test is a table: each row sets up a temporary home with
 * a scripted uv, perhaps a fake kova and a gateway, and runs the update on a second thread. It
 * then compares the result, uv's log, the progress steps and the gateway slot with the row. The
 * scripts report through files in the home folder. Rows share one fixed port, so each has to leave
 * it free for the next.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "runtime/commands/update.h"
#include "runtime/install/installs_in_flight.h"
#include "tests/support/test_support.h"

namespace kova {
namespace {

using std::chrono::milliseconds;
using testing::FakeGateway;
using testing::PacedClock;
using testing::TempDir;
using testing::file_exists;
using testing::process_exists;
using testing::read_file;
using testing::write_file;
using testing::write_script;

// The name has to match as a whole: kovax v9.9.9 yields nothing, while kova is still found below
// another tool. The leading v and anything after the version are dropped, so "kova v1.2.0 [extras:
// recommended]" gives 1.2.0.
TEST(KovaVersionIn, ReadsUvsToolList) {
  struct Case {
    const char* listing;
    std::optional<std::string> version;
  };
  const Case cases[] = {
      {"kova v0.4.1\n- kova\n", "0.4.1"},
      {"black v24.1.0\n- black\nkova v1.2.0 [extras: recommended]\n- kova\n", "1.2.0"},
      {"kovax v9.9.9\n- kovax\n", std::nullopt},
      {"No tools installed\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.listing);
    EXPECT_EQ(kova_version_in(c.listing), c.version);
  }
}

// kOursSilent: a gateway of ours still recorded after a start that never got an answer;
// kOursSlow: one that answers, but more slowly than the status probe waits.
enum class Gateway { kNone, kOurs, kOursSilent, kOursSlow, kOutside, kOutside503, kOutsideDeaf };
enum class Upgrade { kNewer, kSame, kFails, kFailsRemovingKova, kStalls };

// Newer and same both exit with 0, so the update can tell them apart only by the second listing,
// which reads 0.4.0 or still 0.3.1.
std::string upgrade_action(Upgrade upgrade) {
  switch (upgrade) {
    case Upgrade::kNewer: return "echo 0.4.0 > \"$HOME/kova.version\"";
    case Upgrade::kSame: return ":";
    case Upgrade::kFails: return "exit 2";
    // HOME is the row's home folder, so ../bin/kova is the fake kova the row placed beside it.
    case Upgrade::kFailsRemovingKova: return "rm -f \"$HOME/../bin/kova\"; exit 2";
    // The marker file is made before the loop, so the test can see that the upgrade is under way.
    // The loop never ends by itself; something has to end the process.
    case Upgrade::kStalls: return ": > \"$HOME/upgrading\"; while :; do sleep 1; done";
  }
  return "";
}
// A uv that notes each run's arguments (one line a run), lists the kova version it holds in
// $HOME/kova.version, and upgrades as told.
void write_uv(const std::string& path, Upgrade upgrade) {
  // printf repeats its format for each argument, so "uv tool upgrade kova" is logged as
  // [tool][upgrade][kova], and the bare echo ends the line. The case looks at the second argument
  // because the first is "tool".
  write_script(path, "printf '[%s]' \"$@\" >> \"$HOME/uv.log\"; echo >> \"$HOME/uv.log\"\n"
                     "case \"$2\" in\n"
                     "  list) echo \"kova v$(cat \"$HOME/kova.version\")\"; echo '- kova' ;;\n"
                     "  upgrade) " + upgrade_action(upgrade) + " ;;\n"
                     "esac\n");
}

// Written exactly as the script logs them, so joined together they check the arguments and the
// order of the runs at once.
const std::string kList = "[tool][list]\n";
const std::string kUpgrade = "[tool][upgrade][kova]\n";

// The update on every road: what uv was asked, what it says, and the gateway afterwards. Our
// gateway ends at once on SIGTERM, and is started again whenever it ran; a Kova gateway started
// outside is stopped, whatever it answers, and never replaced by ours. The launcher's exit closes
// the record of installs for good, so that case comes last.
TEST(UpdateKova, Outcomes) {
  // Every row reads the state of this one port; with a stranger on it, none of the online results
  // would mean anything.
  ASSERT_FALSE(testing::gateway_port_in_use()) << "127.0.0.1:18792 is held by another program";
  // The defaults describe a plain successful upgrade with no gateway, so a row names only what
  // differs. A row with an error expects a failed result, and its message is then not looked at.
  struct Case {
    const char* name;
    bool kova = true;
    bool uv = true;
    Gateway gateway = Gateway::kNone;
    Upgrade upgrade = Upgrade::kNewer;
    bool way_out = false;  // the launcher's exit comes while uv upgrades
    std::string error;     // a refusal; empty: a record with `message`; '@': the gateway's id
    std::string message;   // '@': the outside gateway's id
    std::string uv_runs;
    bool online = false;     // the port is held afterwards
    bool restarted = false;  // by a new gateway of ours
    std::string progress;    // the steps told after the first, '|' after each
  };
  const std::string updated = "Kova was updated from 0.3.1 to 0.4.0.";
  const std::string failed = "Kova could not be updated: uv tool upgrade kova failed (exit status: 2)";
  const std::string outside_stopped =
      " The gateway started outside Kova (kova, PID @) was stopped: start it again the way you "
      "started it.";
  // The second listing supplies the new version for the message. A failed or ended upgrade stops
  // after two runs, and a gateway that will not stop leaves only the first listing.
  const std::string all_runs = kList + kUpgrade + kList;
  // The last step is told only when a start is really tried: the rows where uv removes kova or the
  // launcher exits end after two steps.
  const std::string stop_and_start = "Stopping…|Updating Kova…|Starting desk…|";
  const Case cases[] = {
      {.name = "kova not installed", .kova = false, .error = std::string(kUpdateNeedsKova)},
      {.name = "uv not found", .uv = false, .gateway = Gateway::kOurs,
       .error = std::string(kUpdateNeedsUv), .online = true},
      {.name = "nothing running: upgraded, nothing started", .message = updated,
       .uv_runs = all_runs},
      {.name = "already up to date", .upgrade = Upgrade::kSame,
       .message = "Kova is already up to date (0.3.1).", .uv_runs = all_runs},
      {.name = "our gateway: stopped and started again", .gateway = Gateway::kOurs,
       .message = updated, .uv_runs = all_runs, .online = true, .restarted = true,
       .progress = stop_and_start},
      {.name = "our gateway that never answered: it ran, so it is started again",
       .gateway = Gateway::kOursSilent, .message = updated, .uv_runs = all_runs, .online = true,
       .restarted = true, .progress = stop_and_start},
      {.name = "our gateway answering in 1.5 s: started again", .gateway = Gateway::kOursSlow,
       .message = updated, .uv_runs = all_runs, .online = true, .restarted = true,
       .progress = stop_and_start},
      {.name = "outside gateway: stopped, not replaced", .gateway = Gateway::kOutside,
       .message = updated + outside_stopped, .uv_runs = all_runs, .progress = "Stopping…|Updating Kova…|"},
      {.name = "outside gateway answering 503: stopped before the upgrade",
       .gateway = Gateway::kOutside503, .message = updated + outside_stopped, .uv_runs = all_runs,
       .progress = "Stopping…|Updating Kova…|"},
      {.name = "outside gateway that will not stop: nothing upgraded",
       .gateway = Gateway::kOutsideDeaf,
       .error = "Kova was not updated: the Kova gateway on port 18792 (kova, PID @) did not stop. "
                "End it with kill -9 @, then update again.",
       .uv_runs = kList, .online = true, .progress = "Stopping…|"},
      {.name = "uv fails: started again on the old version", .gateway = Gateway::kOurs,
       .upgrade = Upgrade::kFails, .message = failed + ".", .uv_runs = kList + kUpgrade,
       .online = true, .restarted = true, .progress = stop_and_start},
      {.name = "uv fails and takes kova with it: nothing installed unasked",
       .gateway = Gateway::kOurs, .upgrade = Upgrade::kFailsRemovingKova,
       .message = failed + ", and the gateway did not start again: " +
                  std::string(kRestartNeedsInstall),
       .uv_runs = kList + kUpgrade, .progress = "Stopping…|Updating Kova…|"},
      {.name = "the launcher's exit during the upgrade: uv ended, nothing started",
       .gateway = Gateway::kOurs, .upgrade = Upgrade::kStalls, .way_out = true,
       .message = "The update of Kova was ended as Kova closed.", .uv_runs = kList + kUpgrade,
       .progress = "Stopping…|Updating Kova…|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::filesystem::create_directories(dir / "home");
    FixedEnvironment env = testing::test_environment(dir / "bin", dir / "home");
    // Temporary files that follow TMPDIR land in the home folder, where the scan near the end of
    // the row looks for leftovers.
    env.set("TMPDIR", dir / "home");
    write_file(dir / "home/kova.version", "0.3.1\n");
    write_uv(dir / "bin/uv", c.upgrade);
    if (c.kova) testing::write_fake_kova(dir / "bin/kova");
    GatewayState state;
    PacedClock clock;
    std::optional<FakeGateway> outside;
    // The gateway's id before the update: it fills the '@' in the expected texts and later tells a
    // new gateway from the old one. It stays empty when the row has no gateway.
    std::optional<pid_t> first_pid;
    if (c.gateway == Gateway::kOurs) {
      ASSERT_TRUE(start_gateway(state, env, clock, testing::spawn_until_listening).ok());
      first_pid = state.lock().slot()->pid();
    } else if (c.gateway == Gateway::kOursSilent || c.gateway == Gateway::kOursSlow) {
      // Both are put in the slot by hand. The sleep never listens on the port, so it is spawned
      // without waiting for that; the slow one does listen and is waited for.
      Command ours = c.gateway == Gateway::kOursSilent
                         ? Command{"sleep", {"60"}}
                         : testing::shaped_fake_gateway(testing::Shape::kKova, dir / "shapes",
                                                        {"--header-delay-ms", "1500"});
      // With a process group of its own, a signal to the gateway's group does not reach this test
      // program.
      ours.own_process_group = true;
      auto child = c.gateway == Gateway::kOursSlow ? testing::spawn_until_listening(ours, env)
                                                   : spawn(ours, env);
      ASSERT_TRUE(child.ok()) << child.error();
      first_pid = child->pid();
      // The id was read just before, because from here on the slot owns the child.
      state.lock().slot().emplace(std::move(*child));
    } else if (c.gateway != Gateway::kNone) {
      // An outside gateway is never recorded in the slot, so the update has to find it by itself.
      // The options stay empty for the one that behaves normally.
      std::vector<std::string> options;
      if (c.gateway == Gateway::kOutsideDeaf) options = {"--on-term", "ignore"};
      if (c.gateway == Gateway::kOutside503) options = {"--status", "503"};
      outside.emplace(options, testing::Shape::kKova);
      first_pid = outside->pid();
    }
    // Removed only once the gateway is up, so the row shows that a refusal for lack of uv leaves a
    // running gateway alone.
    if (!c.uv) std::filesystem::remove(dir / "bin/uv");

    // Read only after the update thread is joined, as is the result below, so neither has a lock.
    std::string told;
    const UpdateProgress progress = [&told](std::string_view text) {
      told += std::string(text) + "|";
    };
    std::optional<Result<LauncherStatus>> result;
    // Needs its own thread because in the shutdown row update_kova is still waiting for uv while
    // this thread ends the installs.
    std::thread update([&] {
      result = update_kova(state, env, clock, progress, testing::spawn_until_listening);
    });
    if (c.way_out) {
      // Waits up to about 5 s (1000 turns of 5 ms) for the marker, so that the exit comes during
      // the upgrade and not before it.
      for (int i = 0; i < 1000 && !file_exists(dir / "home/upgrading"); ++i) {
        std::this_thread::sleep_for(milliseconds(5));
      }
      // Must not be an ASSERT: returning here would destroy a thread that was not joined, which
      // terminates the whole program.
      EXPECT_TRUE(file_exists(dir / "home/upgrading"));
      end_installs_in_flight(system_clock(), milliseconds(300));
    }
    update.join();

    // With first id 4321, "kill -9 @" becomes "kill -9 4321". Searching again from the start ends,
    // because the digits put in hold no '@'.
    auto with_pid = [&first_pid](std::string text) {
      for (auto at = text.find('@'); at != std::string::npos; at = text.find('@')) {
        text.replace(at, 1, std::to_string(first_pid.value_or(0)));
      }
      return text;
    };
    if (!c.error.empty()) {
      ASSERT_FALSE(result->ok());
      EXPECT_EQ(result->error(), with_pid(c.error));
    } else {
      ASSERT_TRUE(result->ok()) << result->error();
      EXPECT_EQ((*result)->message, with_pid(c.message));
      EXPECT_EQ((*result)->online, c.online);
    }
    // Rows that refuse before uv is asked have no log at all, and expect empty text.
    EXPECT_EQ(read_file(dir / "home/uv.log"), c.uv_runs);
    EXPECT_EQ(told, c.progress);
    // The stalled script would loop for good, so this shows that it was ended and not merely left
    // behind.
    EXPECT_EQ(testing::running_with(dir / "bin/uv"), std::vector<std::string>()) << "uv ended";
    // Asks the port itself, not the report. For refused rows, which return no status, this is the
    // only check of online.
    EXPECT_EQ(testing::gateway_port_in_use(), c.online);
    for (const auto& entry : std::filesystem::directory_iterator(dir / "home")) {
      EXPECT_FALSE(entry.path().filename().string().starts_with("kova-uv-tools"))
          << "uv's listing is removed";
    }
    // An ended process keeps its id until its parent collects it, so a zombie counts as stopped.
    if (outside && c.gateway != Gateway::kOutsideDeaf) {
      EXPECT_TRUE(!process_exists(*first_pid) || testing::is_zombie(*first_pid)) << "stopped";
    }
    // Held to the end of the row, so the checks and the clean-up below see the same slot.
    auto lock = state.lock();
    // True only for the row without uv: the update refused before touching anything, so the first
    // gateway is still recorded.
    const bool untouched = !c.error.empty() && c.gateway == Gateway::kOurs;
    EXPECT_EQ(lock.slot().has_value(), c.restarted || untouched);
    if (c.restarted) {
      EXPECT_NE(lock.slot()->pid(), *first_pid) << "a new gateway";
      EXPECT_TRUE(!process_exists(*first_pid) || testing::is_zombie(*first_pid));
      // A restart alone does not tell which version is in place: a failed upgrade has to leave
      // 0.3.1, a good one 0.4.0.
      EXPECT_EQ(read_file(dir / "home/kova.version"),
                c.upgrade == Upgrade::kFails ? "0.3.1\n" : "0.4.0\n");
    } else if (c.gateway == Gateway::kOurs && !untouched) {
      // Stricter than for a replaced gateway: with no successor, even a zombie fails here.
      EXPECT_FALSE(process_exists(*first_pid)) << "stopped and reaped";
    }
    // A gateway left running would hold the port and spoil the next row; wait collects it after
    // the kill.
    if (lock.slot()) {
      (void)lock.slot()->kill();
      (void)lock.slot()->wait();
    }
  }
}

}  // namespace
}  // namespace kova
