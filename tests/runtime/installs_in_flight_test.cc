#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "runtime/installation.h"
#include "runtime/installs_in_flight.h"
#include "tests/support/test_support.h"

namespace kova {
namespace {

using std::chrono::milliseconds;
using testing::TempDir;
using testing::file_exists;
using testing::write_script;

// One install's own HOME, tool folder and TMPDIR.
struct InstallBox {
  InstallBox() {
    std::filesystem::create_directories(dir / "home");
    std::filesystem::create_directories(dir / "tmp");
    env.set("TMPDIR", dir / "tmp");
  }
  // A tool that sets its traps, notes that it runs, and then stalls.
  void stalling(const std::string& tool, const std::string& traps) {
    write_script(dir / ("bin/" + tool), traps + ": > \"$HOME/started\"\nwhile :; do sleep 1; done\n");
  }
  bool started() const { return file_exists(dir / "home/started"); }

  TempDir dir;
  FixedEnvironment env = testing::test_environment(dir / "bin", dir / "home");
  Result<void> result;
};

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

  // The command thread carries on (the repository after the package index): nothing it starts
  // now outlives the launcher either.
  InstallBox after;
  after.stalling("uv", "");
  const auto tried = std::chrono::steady_clock::now();
  auto kova = install_kova(after.env);
  ASSERT_FALSE(kova.ok());
  EXPECT_EQ(kova.error(), "Install failed for " + std::string(components::kPackageFromGitPrefix) +
                              std::string(components::kKovaGitUrl));
  EXPECT_LT(std::chrono::steady_clock::now() - tried, 2 * kInstallExitGrace);
  EXPECT_EQ(testing::running_with(after.dir.path()), std::vector<std::string>());
}

}  // namespace
}  // namespace kova
