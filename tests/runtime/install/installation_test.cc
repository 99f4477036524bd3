#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <thread>

#include "runtime/install/installation.h"
#include "runtime/process/process_ending.h"
#include "tests/support/test_support.h"

namespace kova {
namespace {

using testing::TempDir;
using testing::file_exists;
using testing::read_file;
using testing::write_file;
using testing::write_script;

constexpr const char* kInstallsUv =
    "mkdir -p \"$HOME/.local/bin\" && : > \"$HOME/.local/bin/uv\" && echo ran >> \"$HOME/ran\"\n";
// SHA-256 of kInstallsUv.
constexpr const char* kInstallsUvSha256 =
    "4cfd7245770005068c08ab1e71de365973f3d7034c974c0e42c8ef66ac8d64b0";
constexpr const char* kExitsWithError = "echo ran >> \"$HOME/ran\"; exit 3\n";
constexpr const char* kLeavesNoUv = "echo ran >> \"$HOME/ran\"\n";

bool dir_is_empty(const std::string& path) { return std::filesystem::is_empty(path); }

// Fake time that leaps a minute at each pause (with a real pause of 10 ms, so the children get to
// run) until `leap` has gone by, and then keeps real time: a deadline of many minutes comes at
// once, and the grace after it is real, long enough for the installer's shell to clean up.
class LeapingClock : public testing::FakeClock {
 public:
  explicit LeapingClock(std::chrono::milliseconds leap) : leap_left_(leap) {}
  void sleep_for(std::chrono::milliseconds duration) override {
    if (leap_left_ > std::chrono::milliseconds(0)) {
      auto step = std::min<std::chrono::milliseconds>(leap_left_, std::chrono::minutes(1));
      leap_left_ -= step;
      advance(step);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      return;
    }
    FakeClock::sleep_for(duration);
    std::this_thread::sleep_for(duration);
  }

 private:
  std::chrono::milliseconds leap_left_;
};

// Loops for good, as a download or an installer that stalls; its command line names its path.
constexpr const char* kStalls = "while :; do sleep 1; done\n";

// A temporary HOME, a tool folder on PATH and a private TMPDIR, so that a temporary file left
// behind by the installer line shows.
struct Sandbox {
  Sandbox() {
    std::filesystem::create_directories(dir / "home");
    std::filesystem::create_directories(dir / "tmp");
    std::filesystem::create_directories(dir / "bin");
    env.set("TMPDIR", dir / "tmp");
  }
  std::string home(const std::string& relative) const { return dir / ("home/" + relative); }

  // A curl that notes how it was called, writes the served script to its --output file and exits
  // with `exit_code` (a failing one still leaves part of the script behind).
  void write_curl(const std::string& served, int exit_code = 0) {
    write_file(dir / "served.sh", served);
    write_script(dir / "bin/curl",
                 "printf '[%s]' \"$@\" > \"$HOME/curl.args\"\n"
                 "while [ $# -gt 0 ]; do\n"
                 "  case \"$1\" in --output) out=$2; shift ;; --url) url=$2; shift ;; esac\n"
                 "  shift\n"
                 "done\n"
                 "printf '%s' \"$url\" > \"$HOME/curl.url\"\n"
                 "stat -c %a \"$out\" > \"$HOME/curl.mode\"\n"
                 "cat '" + dir / "served.sh" + "' > \"$out\"\n"
                 "exit " + std::to_string(exit_code) + "\n");
  }

  TempDir dir;
  FixedEnvironment env = testing::test_environment(dir / "bin", dir / "home");
};

TEST(InstallUv, Outcomes) {
  struct Case {
    const char* name;
    bool uv_before;
    std::string served;
    int curl_exit;
    std::string sha256;
    const char* error;  // nullptr: success
    bool installer_ran;
  };
  const std::string loud = "head -c 50000000 /dev/zero; head -c 50000000 /dev/zero >&2; " +
                           std::string(kInstallsUv);
  const Case cases[] = {
      {"uv already present", true, kInstallsUv, 0, "", nullptr, false},
      {"installs uv", false, kInstallsUv, 0, "", nullptr, true},
      {"installer fails", false, kExitsWithError, 0, "", "uv installer exited with an error", true},
      {"installer leaves no uv", false, kLeavesNoUv, 0, "",
       "uv installed but not found on PATH. Restart Kova and try again.", true},
      {"download fails midway", false, kInstallsUv, 22, "", "uv installer exited with an error",
       false},
      {"50 MB of output", false, loud, 0, "", nullptr, true},
      {"checksum matches", false, kInstallsUv, 0, kInstallsUvSha256, nullptr, true},
      {"checksum differs", false, kInstallsUv, 0, std::string(64, '0'),
       "uv installer exited with an error", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox box;
    box.write_curl(c.served, c.curl_exit);
    if (c.uv_before) write_file(box.dir / "bin/uv", "", 0755);
    auto result = install_uv(box.env, {std::string(components::kUvInstallerUrl), c.sha256});
    if (c.error) {
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(result.error(), c.error);
    } else {
      EXPECT_TRUE(result.ok()) << result.error();
    }
    EXPECT_EQ(file_exists(box.home("ran")), c.installer_ran);
    if (c.uv_before) {
      EXPECT_FALSE(file_exists(box.home("curl.args"))) << "nothing runs when uv is present";
    } else {
      EXPECT_EQ(read_file(box.home("curl.mode")), "600\n");
      EXPECT_EQ(read_file(box.home("curl.url")), components::kUvInstallerUrl);
    }
    EXPECT_TRUE(dir_is_empty(box.dir / "tmp")) << "the downloaded script is removed";
  }
}

// A download file that outlived its launcher and its watcher both (a session ended as a whole)
// goes at the next install; one younger than a run can last may be another launcher's, in flight.
TEST(InstallUv, SweepsStaleDownloadFiles) {
  Sandbox box;
  box.write_curl(kInstallsUv);
  struct File {
    const char* name;
    std::chrono::minutes age;
    bool kept;
  };
  const File files[] = {
      {"kova-uv-installer.stale1", std::chrono::hours(2), false},
      {"kova-uv-installer.stale2", kUvInstallerDeadline + std::chrono::minutes(6), false},
      {"kova-uv-installer.flight", kUvInstallerDeadline - std::chrono::minutes(1), true},
      {"someone-elses.file", std::chrono::hours(2), true},
  };
  const auto now = std::filesystem::file_time_type::clock::now();
  for (const auto& file : files) {
    write_file(box.dir / "tmp/" + file.name, "#!/bin/sh\n");
    std::filesystem::last_write_time(box.dir / "tmp/" + file.name, now - file.age);
  }
  ASSERT_TRUE(install_uv(box.env).ok());
  for (const auto& file : files) {
    EXPECT_EQ(file_exists(box.dir / "tmp/" + file.name), file.kept) << file.name;
  }
}

TEST(InstallUv, AddressIsOneArgumentAndOnlyHttpsIsAccepted) {
  Sandbox box;
  box.write_curl(kInstallsUv);
  const std::string url = "https://example.test/x'; touch \"$HOME/pwned\"; '$(touch $HOME/pwned)`id`";
  ASSERT_TRUE(install_uv(box.env, {url, ""}).ok());
  EXPECT_EQ(read_file(box.home("curl.url")), url);
  EXPECT_FALSE(file_exists(box.home("pwned")));
  std::string args = read_file(box.home("curl.args"));
  EXPECT_NE(args.find("[--proto][=https][--proto-redir][=https][--tlsv1.2]"), std::string::npos)
      << args;
  EXPECT_NE(args.find("[--fail]"), std::string::npos) << args;
  EXPECT_NE(args.find("[--connect-timeout][30][--speed-limit][1024][--speed-time][60]"),
            std::string::npos)
      << args;
  EXPECT_EQ(args.find("[-k]"), std::string::npos) << args;
  EXPECT_EQ(args.find("[--insecure]"), std::string::npos) << args;
}

TEST(InstallUv, RealCurlWithoutNetworkNeverRunsTheInstaller) {
  Sandbox box;  // no fake curl: the system's own one, to an address where nothing listens
  auto result = install_uv(box.env, {"https://127.0.0.1:9/install.sh", ""});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "uv installer exited with an error");
  EXPECT_TRUE(dir_is_empty(box.dir / "tmp"));
}

// tests/support/https_server.py on an ephemeral port of 127.0.0.1 with a self-signed certificate
// made here, serving kInstallsUv; killed and reaped on destruction.
class LocalHttpsServer {
 public:
  LocalHttpsServer() {
    const auto tests = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
    const std::string script = (tests / "support/https_server.py").string();
    if (!file_exists(script)) throw std::runtime_error("missing " + script);
    const FixedEnvironment tools({"PATH=/usr/bin:/bin", "LC_ALL=C"});
    Command openssl{"openssl",
                    {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                     "-nodes", "-keyout", dir_ / "key.pem", "-out", certificate(), "-days", "1",
                     "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"}};
    openssl.out = openssl.err = Stream::kNull;
    auto made = run(openssl, tools);
    if (!made || !made->success()) throw std::runtime_error("openssl could not make a certificate");
    write_file(dir_ / "served.sh", kInstallsUv);

    const std::string port_file = dir_ / "port";
    Command server{"python3",
                   {"-I", script, certificate(), dir_ / "key.pem", dir_ / "served.sh", port_file,
                    log(), "60"}};
    server.out = Stream::kNull;
    child_.emplace(testing::start_until_ready(server, tools, port_file, "the HTTPS server",
                                              std::chrono::seconds(10)));
    port_ = std::stoi(read_file(port_file));
  }
  ~LocalHttpsServer() { stop(); }
  LocalHttpsServer(const LocalHttpsServer&) = delete;
  LocalHttpsServer& operator=(const LocalHttpsServer&) = delete;

  std::string url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
  }
  std::string certificate() const { return dir_ / "cert.pem"; }
  // "https /install.sh" or "http /install.sh", one line per request received since the last call.
  std::string take_requests() const {
    std::string requests = read_file(log());
    write_file(log(), "");
    return requests;
  }

 private:
  std::string log() const { return dir_ / "requests.log"; }
  void stop() {
    if (!child_) return;
    (void)child_->kill();
    (void)child_->wait();
    child_.reset();
  }

  TempDir dir_;
  std::optional<Child> child_;
  int port_ = 0;
};

TEST(InstallUv, RealCurlAgainstALocalTlsServer) {
  LocalHttpsServer server;
  struct Case {
    const char* name;
    const char* path;
    bool trusted;  // the certificate is named in CURL_CA_BUNDLE
    std::string sha256;
    const char* error;  // nullptr: success
    const char* requests;
  };
  const char* failed = "uv installer exited with an error";
  // Every answer's body is the installer, so a followed plain-HTTP redirect or a 404 page run
  // by mistake would leave uv behind.
  const Case cases[] = {
      {"trusted certificate", "/install.sh", true, "", nullptr, "https /install.sh\n"},
      {"checksum matches", "/install.sh", true, kInstallsUvSha256, nullptr, "https /install.sh\n"},
      {"checksum differs", "/install.sh", true, std::string(64, '0'), failed, "https /install.sh\n"},
      {"redirect to plain http", "/redirect", true, "", failed, "https /redirect\n"},
      {"certificate not trusted", "/install.sh", false, "", failed, ""},
      {"404", "/missing", true, "", failed, "https /missing\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox box;  // no fake curl: the system's own one
    if (c.trusted) box.env.set("CURL_CA_BUNDLE", server.certificate());
    auto result = install_uv(box.env, {server.url(c.path), c.sha256});
    if (c.error) {
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(result.error(), c.error);
    } else {
      EXPECT_TRUE(result.ok()) << result.error();
    }
    EXPECT_EQ(file_exists(box.home("ran")), c.error == nullptr) << "the installer ran";
    EXPECT_EQ(server.take_requests(), c.requests);
    EXPECT_TRUE(dir_is_empty(box.dir / "tmp")) << "the downloaded script is removed";
  }
}

// A server that sends the headers and a few bytes, then nothing: curl's low-speed limit (shortened
// here) gives the download up, and nothing is left behind.
TEST(InstallUv, StalledDownloadGivesUp) {
  LocalHttpsServer server;
  Sandbox box;
  box.env.set("CURL_CA_BUNDLE", server.certificate());
  InstallerSource source{server.url("/stall"), ""};
  source.low_speed_time = std::chrono::seconds(2);
  auto began = std::chrono::steady_clock::now();
  auto result = install_uv(box.env, source);
  auto took = std::chrono::steady_clock::now() - began;
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "uv installer exited with an error");
  EXPECT_GE(took, std::chrono::seconds(2));
  EXPECT_LT(took, std::chrono::seconds(20));
  EXPECT_EQ(server.take_requests(), "https /stall\n");
  EXPECT_FALSE(file_exists(box.home("ran")));
  EXPECT_TRUE(dir_is_empty(box.dir / "tmp")) << "the partial download is removed";
  EXPECT_EQ(testing::running_with(box.dir.path()), std::vector<std::string>());
}

// Past its deadline the installer's whole group is ended; its shell still removes the download.
TEST(InstallUv, DeadlineEndsTheRun) {
  struct Case {
    const char* name;
    bool download_stalls;  // else the downloaded installer stalls
  };
  const Case cases[] = {{"download stalls", true}, {"installer stalls", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox box;
    if (c.download_stalls) {
      write_script(box.dir / "bin/curl", kStalls);
    } else {
      box.write_curl(kStalls);
    }
    LeapingClock clock(kUvInstallerDeadline);
    const auto start = clock.now();
    auto result = install_uv(box.env, {}, clock);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "uv installer exited with an error");
    EXPECT_GE(clock.now() - start, kUvInstallerDeadline);
    EXPECT_LT(clock.now() - start, kUvInstallerDeadline + kStopGrace);
    EXPECT_TRUE(dir_is_empty(box.dir / "tmp")) << "the downloaded script is removed";
    EXPECT_EQ(testing::running_with(box.dir.path()), std::vector<std::string>());
  }
}

TEST(InstallUv, ShellThatCannotStart) {
  Sandbox box;
  box.write_curl(kInstallsUv);
  box.env.set("PATH", box.dir / "bin");
  auto result = install_uv(box.env);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "Failed to launch uv installer: No such file or directory (os error 2)");
}

enum class Uv { kInstalls, kInstallsLeavingAHelper, kFails, kLeavesNothing, kKilled };

std::string uv_action(Uv behaviour) {
  switch (behaviour) {
    case Uv::kInstalls: return "mkdir -p \"$HOME/.local/bin\" && : > \"$HOME/.local/bin/kova\"";
    // A copy of uv's shell left in its group, for half a minute at most should nothing end it.
    case Uv::kInstallsLeavingAHelper:
      return uv_action(Uv::kInstalls) + "; (n=0; while [ $n -lt 30 ]; do sleep 1; n=$((n+1)); done) &";
    case Uv::kFails: return "exit 1";
    case Uv::kLeavesNothing: return "exit 0";
    case Uv::kKilled: return "kill -9 $$";
  }
  return "";
}

// A uv that notes each run's arguments (one line per run) and where its output went, then acts as
// told for the package index and for the repository.
void write_uv(const std::string& path, Uv from_index, Uv from_git) {
  write_script(path, "printf '[%s]' \"$@\" >> \"$HOME/uv.log\"; echo >> \"$HOME/uv.log\"\n" +
                         testing::note_streams("uv.streams") +
                         "case \"$6\" in\n"
                         "  'kova[recommended]') " + uv_action(from_index) + " ;;\n"
                         "  *) " + uv_action(from_git) + " ;;\n"
                         "esac\n");
}

std::string uv_run(std::string_view specification) {
  return "[tool][install][--python][3.12][--force][" + std::string(specification) + "]\n";
}

TEST(InstallKova, TriesTheIndexThenTheRepository) {
  const std::string from_git =
      std::string(components::kPackageFromGitPrefix) + std::string(components::kKovaGitUrl);
  const std::string index_run = uv_run(components::kPackageFromIndex);
  const std::string both_runs = index_run + uv_run(from_git);
  const std::string not_found = "Kova installed but not found on PATH. Restart Kova and try again.";
  const std::string install_failed = "Install failed for " + from_git;
  struct Case {
    const char* name;
    Uv from_index;
    Uv from_git;
    std::string error;  // empty: success
    std::string runs;
  };
  const Case cases[] = {
      {"index installs", Uv::kInstalls, Uv::kFails, "", index_run},
      {"index installs, leaving a helper", Uv::kInstallsLeavingAHelper, Uv::kFails, "", index_run},
      {"index fails, repository installs", Uv::kFails, Uv::kInstalls, "", both_runs},
      {"index leaves nothing, repository installs", Uv::kLeavesNothing, Uv::kInstalls, "", both_runs},
      {"both fail", Uv::kFails, Uv::kFails, install_failed, both_runs},
      {"both killed", Uv::kKilled, Uv::kKilled, install_failed, both_runs},
      {"both leave nothing", Uv::kLeavesNothing, Uv::kLeavesNothing, not_found, both_runs},
      {"last attempt's error wins: fails", Uv::kLeavesNothing, Uv::kFails, install_failed, both_runs},
      {"last attempt's error wins: nothing", Uv::kFails, Uv::kLeavesNothing, not_found, both_runs},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox box;
    write_uv(box.dir / "bin/uv", c.from_index, c.from_git);
    auto result = install_kova(box.env);
    if (c.error.empty()) {
      EXPECT_TRUE(result.ok()) << result.error();
    } else {
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(result.error(), c.error);
    }
    EXPECT_EQ(read_file(box.home("uv.log")), c.runs);
    std::string null_streams;
    for (char ch : c.runs) {
      if (ch == '\n') null_streams += "/dev/null\n/dev/null\n/dev/null\n";
    }
    // Input too: in a group of its own, a read from the terminal would stop uv (SIGTTIN).
    EXPECT_EQ(read_file(box.home("uv.streams")), null_streams) << "uv's streams are the null device";
    EXPECT_TRUE(poll_until(system_clock(), std::chrono::seconds(1), std::chrono::milliseconds(20),
                           [&] { return testing::running_with(box.dir.path()).empty(); }))
        << "left running: " << ::testing::PrintToString(testing::running_with(box.dir.path()));
  }
}

// Each uv run has its deadline: the group is ended, and the repository is tried after the index.
TEST(InstallKova, DeadlineEndsEachRun) {
  Sandbox box;
  write_script(box.dir / "bin/uv",
               "printf '[%s]' \"$@\" >> \"$HOME/uv.log\"; echo >> \"$HOME/uv.log\"\n" +
                   std::string(kStalls));
  LeapingClock clock(std::chrono::hours(24));
  const auto start = clock.now();
  auto result = install_kova(box.env, clock);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "Install failed for " + std::string(components::kPackageFromGitPrefix) +
                                std::string(components::kKovaGitUrl));
  const std::string runs = read_file(box.home("uv.log"));
  EXPECT_EQ(std::count(runs.begin(), runs.end(), '\n'), 2) << runs;
  EXPECT_GE(clock.now() - start, 2 * kUvToolInstallDeadline);
  EXPECT_EQ(testing::running_with(box.dir.path()), std::vector<std::string>());
}

TEST(InstallKova, WhenUvIsMissingOrCannotStart) {
  Sandbox box;
  auto missing = install_kova(box.env);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "uv is not installed");

  // A home candidate counts as found without execute permission, and then cannot be started.
  write_file(box.home(".local/bin/uv"), "#!/bin/sh\n", 0644);
  auto unstartable = install_kova(box.env);
  ASSERT_FALSE(unstartable.ok());
  EXPECT_EQ(unstartable.error(), "Failed to install Kova: Permission denied (os error 13)");
}

TEST(InstallKova, PresentKovaNeedsNoUv) {
  Sandbox box;
  write_file(box.dir / "bin/kova", "", 0755);
  EXPECT_TRUE(install_kova(box.env).ok());
}

}  // namespace
}  // namespace kova
