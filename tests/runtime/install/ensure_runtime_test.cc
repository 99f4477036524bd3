/*
 * Runs ensure_runtime against scripted installers and checks that it fetches only what is missing
 * and stops at the first error. The chain is made of files: curl delivers an install script, that
 * script copies uv into the home folder, and uv in turn creates kova there. Each fake tool logs
 * its runs in the home folder, which shows what was called.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/install/installation.h"
#include "tests/support/test_support.h"

namespace kova {
namespace {

using testing::FakeGateway;
using testing::TempDir;
using testing::file_exists;
using testing::read_file;
using testing::write_file;
using testing::write_script;

// A temporary HOME and tool folder with a curl whose installer leaves a uv in the home folder; that
// uv leaves kova there, or fails.
struct Installers {
  explicit Installers(bool uv_installs_kova) {
    std::filesystem::create_directories(dir / "home");
    // Kept outside bin and the home folder, so uv is not found until the install script has copied
    // it.
    write_script(dir / "uv", "echo \"$*\" >> \"$HOME/uv.log\"\n" +
                                 std::string(uv_installs_kova ? ": > \"$HOME/.local/bin/kova\"\n"
                                                              : "exit 1\n"));
    write_file(dir / "served.sh",
               "mkdir -p \"$HOME/.local/bin\" && cp '" + dir / "uv" + "' \"$HOME/.local/bin/uv\"\n");
    // Skips through its arguments to --output and copies the prepared script to the file named
    // after it, so the script runs only if the caller then executes that file.
    write_script(dir / "bin/curl",
                 "echo curl >> \"$HOME/curl.log\"\n"
                 "while [ $# -gt 0 ]; do [ \"$1\" = --output ] && out=$2; shift; done\n"
                 "cat '" + dir / "served.sh" + "' > \"$out\"\n");
  }
  std::string home(const std::string& relative) const { return dir / ("home/" + relative); }
  TempDir dir;
  FixedEnvironment env = testing::test_environment(dir / "bin", dir / "home");
};

using EnsureRuntime = testing::PortFreeTest;

TEST_F(EnsureRuntime, InstallsWhatIsMissingAndReports) {
  struct Case {
    const char* name;
    bool uv;
    bool kova;
    bool gateway;
    bool installer_runs;
    bool uv_runs;
    const char* json;
  };
  // The message is the same online or offline, and managed stays false even with a gateway
  // answering, because it was not started by us.
  const Case cases[] = {
      {"both present, offline", true, true, false, false, false,
       R"({"online":false,"managed":false,"kovaInstalled":true,"uvInstalled":true,"message":"Kova is installed"})"},
      {"both present, online", true, true, true, false, false,
       R"({"online":true,"managed":false,"kovaInstalled":true,"uvInstalled":true,"message":"Kova is installed"})"},
      {"kova present, uv missing", false, true, false, true, false,
       R"({"online":false,"managed":false,"kovaInstalled":true,"uvInstalled":true,"message":"Kova is installed"})"},
      {"both missing", false, false, false, true, true,
       R"({"online":false,"managed":false,"kovaInstalled":true,"uvInstalled":true,"message":"Kova is installed"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Installers box(/*uv_installs_kova=*/true);
    // This uv only logs and cannot install anything, so an unneeded call would show up in uv.log.
    if (c.uv) write_script(box.dir / "bin/uv", "echo \"$*\" >> \"$HOME/uv.log\"\n");
    if (c.kova) write_file(box.dir / "bin/kova", "", 0755);
    std::optional<FakeGateway> gateway;
    if (c.gateway) gateway.emplace();
    auto result = ensure_runtime(box.env);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(to_json(*result), c.json);
    // A log exists only if its tool ran, so a missing file proves that the step was skipped.
    EXPECT_EQ(file_exists(box.home("curl.log")), c.installer_runs);
    EXPECT_EQ(file_exists(box.home("uv.log")), c.uv_runs);
  }
}

TEST_F(EnsureRuntime, FirstErrorIsTheAnswer) {
  Installers failing_download(true);
  // Replaces the working curl, so the download fails and no uv ever arrives.
  write_script(failing_download.dir / "bin/curl", "exit 6\n");
  auto no_uv = ensure_runtime(failing_download.env);
  ASSERT_FALSE(no_uv.ok());
  EXPECT_EQ(no_uv.error(), "uv installer exited with an error");

  // Here the download and the install script succeed, but the uv they leave exits with 1, so the
  // error comes from the second step.
  Installers failing_uv(false);
  auto no_kova = ensure_runtime(failing_uv.env);
  ASSERT_FALSE(no_kova.ok());
  EXPECT_EQ(no_kova.error(), "Install failed for " + std::string(components::kPackageFromGitPrefix) +
                                 std::string(components::kKovaGitUrl));
}

TEST_F(EnsureRuntime, InstallerDownloadRefusesPlainHttp) {
  // The system's curl against a local server that would answer: it must not even ask.
  TempDir dir;
  // No curl script is placed in bin this time.
  std::filesystem::create_directories(dir / "home");
  FixedEnvironment env = testing::test_environment(dir / "bin", dir / "home");
  // Listens on the port named in the address below and logs what it is asked.
  FakeGateway server({"--log-file", dir / "requests"});
  auto result = install_uv(env, {"http://127.0.0.1:18792/install.sh", ""});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "uv installer exited with an error");
  // The error alone would look the same if curl had asked and then failed; the empty log shows
  // that no request arrived.
  EXPECT_EQ(read_file(dir / "requests"), "");
}

}  // namespace
}  // namespace kova
