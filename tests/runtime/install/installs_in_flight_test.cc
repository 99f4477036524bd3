#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "runtime/install/installation.h"
#include "runtime/install/installs_in_flight.h"
#include "tests/support/test_support.h"

namespace kova {
namespace {

using std::chrono::milliseconds;
using testing::TempDir;
using testing::file_exists;
using testing::read_file;
using testing::write_script;

// One install's own HOME, tool folder and TMPDIR.
struct InstallBox {
  InstallBox() {
    std::filesystem::create_directories(dir / "home");
    std::filesystem::create_directories(dir / "tmp");
    env.set("TMPDIR", dir / "tmp");
  }
  // A tool that sets its traps, notes its process id once it runs, and then stalls.
  void stalling(const std::string& tool, const std::string& traps) {
    write_script(dir / ("bin/" + tool),
                 traps + "echo $$ > \"$HOME/pid\" && mv \"$HOME/pid\" \"$HOME/started\"\n"
                         "while :; do sleep 1; done\n");
  }
  bool started() const { return file_exists(dir / "home/started"); }
  pid_t tool_pid() const { return std::stoi(read_file(dir / "home/started")); }

  TempDir dir;
  FixedEnvironment env = testing::test_environment(dir / "bin", dir / "home");
  Result<void> result;
};

// However the launcher ends, SIGKILL included, its install ends soon after: the installer's whole
// group gets SIGTERM, and SIGKILL only after a grace, and the download file goes. The watcher
// needs nothing from the launcher's PATH for it. (A group stopped at that moment is orphaned by
// the launcher's death, and the kernel itself sends it SIGHUP and SIGCONT.) A forked copy of
// this test stands in for the launcher; it comes first, while the record of installs is still
// open and this process has a single thread.
TEST(InstallsInFlight, EndWithALauncherThatIsKilled) {
  struct Case {
    const char* name;
    bool bare_path;  // the launcher's PATH has the tools' folder only: no sleep, no rm
  };
  const Case cases[] = {
      {"deaf to SIGTERM", false},
      {"deaf to SIGTERM, no sleep or rm on PATH", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InstallBox installer;
    // Each signal is noted as it is acted on; none ends the stand-in but SIGKILL. It runs its
    // own tools by full path, so that only the launcher's PATH is bare.
    write_script(installer.dir / "bin/curl",
                 "trap 'echo TERM >> \"$HOME/signals\"' TERM\n"
                 "echo $$ > \"$HOME/pid\" && /bin/mv \"$HOME/pid\" \"$HOME/started\"\n"
                 "while :; do /bin/sleep 0.05; done\n");
    if (c.bare_path) {
      std::filesystem::create_symlink("/bin/sh", installer.dir / "bin/sh");
      installer.env.set("PATH", installer.dir / "bin");
    }
    const pid_t launcher = fork();
    ASSERT_GE(launcher, 0);
    if (launcher == 0) {
      (void)install_uv(installer.env);
      _exit(0);
    }
    for (int i = 0; i < 1000 && !installer.started(); ++i) {
      std::this_thread::sleep_for(milliseconds(5));
    }
    ASSERT_TRUE(installer.started());
    const pid_t group = getpgid(installer.tool_pid());
    ASSERT_GT(group, 0);
    EXPECT_NE(group, getpgid(launcher)) << "the installer runs in a group of its own";
    EXPECT_FALSE(std::filesystem::is_empty(installer.dir / "tmp")) << "the download file is there";

    kill(launcher, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(launcher, &status, 0), launcher);
    const bool ended = poll_until(system_clock(), milliseconds(2500), milliseconds(50), [&] {
      return testing::live_group_members(group).empty() &&
             testing::running_with(installer.dir.path()).empty() &&
             std::filesystem::is_empty(installer.dir / "tmp");
    });
    EXPECT_TRUE(ended) << "left running: "
                       << ::testing::PrintToString(testing::running_with(installer.dir.path()));
    // SIGTERM was acted on, and so before the SIGKILL that ended it.
    EXPECT_NE(read_file(installer.dir / "home/signals").find("TERM\n"), std::string::npos)
        << read_file(installer.dir / "home/signals");
    kill(-group, SIGKILL);  // what a failure left behind
  }
}

// The launcher's exit ends every install in flight (the uv installer with its download file, uv
// itself even when it ignores SIGTERM) and refuses what the command thread would start after it.
// That closes the record for good, so this test runs in a process of its own.
TEST(InstallsInFlight, TheLaunchersExitEndsThemAll) {
  InstallBox installer;
  installer.stalling("curl", "");
  InstallBox deaf_uv;
  deaf_uv.stalling("uv", "trap '' TERM\n");
  std::thread installer_run([&] { installer.result = install_uv(installer.env); });
  std::thread uv_run([&] { deaf_uv.result = install_kova(deaf_uv.env); });
  for (int i = 0; i < 1000 && !(installer.started() && deaf_uv.started()); ++i) {
    std::this_thread::sleep_for(milliseconds(5));
  }
  ASSERT_TRUE(installer.started() && deaf_uv.started());
  EXPECT_FALSE(std::filesystem::is_empty(installer.dir / "tmp")) << "the download file is there";

  const milliseconds grace(300);
  const auto began = std::chrono::steady_clock::now();
  end_installs_in_flight(system_clock(), grace);
  const auto took = std::chrono::steady_clock::now() - began;
  installer_run.join();
  uv_run.join();
  EXPECT_GE(took, grace) << "uv waited out the grace";
  EXPECT_LT(took, 2 * grace + milliseconds(1000));
  ASSERT_FALSE(installer.result.ok());
  EXPECT_EQ(installer.result.error(), "uv installer exited with an error");
  EXPECT_TRUE(std::filesystem::is_empty(installer.dir / "tmp")) << "the download file is removed";
  ASSERT_FALSE(deaf_uv.result.ok());
  for (InstallBox* box : {&installer, &deaf_uv}) {
    EXPECT_EQ(testing::running_with(box->dir.path()), std::vector<std::string>());
  }

  // The command thread carries on (the repository after the package index), but starts nothing
  // now: a child started and collected in between would add its page faults to these.
  InstallBox after;
  after.stalling("uv", "");
  rusage before{};
  getrusage(RUSAGE_CHILDREN, &before);
  auto kova = install_kova(after.env);
  rusage since{};
  getrusage(RUSAGE_CHILDREN, &since);
  ASSERT_FALSE(kova.ok());
  EXPECT_EQ(kova.error(), "Install failed for " + std::string(components::kPackageFromGitPrefix) +
                              std::string(components::kKovaGitUrl));
  EXPECT_EQ(since.ru_minflt, before.ru_minflt) << "a process was started and collected";
  EXPECT_EQ(testing::running_with(after.dir.path()), std::vector<std::string>());
}

}  // namespace
}  // namespace kova
