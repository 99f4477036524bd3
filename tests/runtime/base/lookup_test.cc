/*
 * Checks where the launcher finds the kova and uv programs, by planting files in temporary folders
 * and comparing the exact path returned. A PATH entry counts only if it is executable; failing
 * that, fixed places under the home folder are tried, where existing as a file is enough. The
 * environment is built by hand for each case, so the machine's own PATH, HOME and installed
 * programs do not decide the result.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/base/lookup.h"
#include "runtime/process/process.h"
#include "tests/support/test_support.h"

namespace kova {
namespace {

using testing::TempDir;
using testing::write_file;

class Lookup : public ::testing::Test {
 protected:
  // Must stay declared before bin and home, whose initializers use it.
  TempDir dir;
  std::string bin = dir / "bin";
  std::string home = dir / "home";
};

TEST_F(Lookup, PathAndHomeRules) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, unsigned>> files;  // relative to the temp dir, mode
    // {} means PATH=bin:other, HOME=home; '@' stands for the case's folder.
    std::vector<std::string> env;
    std::optional<std::string> account_home;
    std::optional<std::string> expect;  // relative to the temp dir
  };
  const Case cases[] = {
      {"executable on PATH", {{"bin/kova", 0755}}, {}, {}, "bin/kova"},
      {"PATH wins over HOME", {{"bin/kova", 0755}, {"home/.local/bin/kova", 0755}}, {}, {}, "bin/kova"},
      {"PATH order", {{"other/kova", 0755}, {"bin/kova", 0755}}, {}, {}, "bin/kova"},
      {"not executable on PATH is no match", {{"bin/kova", 0644}}, {}, {}, std::nullopt},
      {"skips non-executable PATH entry", {{"bin/kova", 0644}, {"other/kova", 0755}}, {}, {}, "other/kova"},
      {"home candidate need not be executable", {{"home/.local/bin/kova", 0644}}, {}, {}, "home/.local/bin/kova"},
      {"home candidates in order", {{"home/.cargo/bin/kova", 0644}, {"home/.local/bin/kova.exe", 0644}}, {}, {}, "home/.cargo/bin/kova"},
      {"Windows-style candidate", {{"home/AppData/Local/uv/bin/kova.exe", 0644}}, {}, {}, "home/AppData/Local/uv/bin/kova.exe"},
      {"PATH unset falls to HOME", {{"bin/kova", 0755}, {"home/.local/bin/kova", 0644}}, {"HOME=@home"}, {}, "home/.local/bin/kova"},
      {"empty HOME uses the account database", {{"home/.local/bin/kova", 0644}}, {"PATH=@bin", "HOME="}, "@home", "home/.local/bin/kova"},
      {"unset HOME uses the account database", {{"home/.local/bin/kova", 0644}}, {"PATH=@bin"}, "@home", "home/.local/bin/kova"},
      {"relative HOME uses the account database", {{"home/.local/bin/kova", 0644}}, {"PATH=@bin", "HOME=home"}, "@home", "home/.local/bin/kova"},
      {"no home at all", {{"home/.local/bin/kova", 0644}}, {"PATH=@bin"}, std::nullopt, std::nullopt},
      {"a folder is no file", {{"home/.local/bin/kova/x", 0644}}, {}, {}, std::nullopt},
      {"nothing anywhere", {}, {}, {}, std::nullopt},
  };
  for (const auto& c : cases) {
    // Each case gets its own folder, so a file planted by one case cannot satisfy a later one.
    TempDir case_dir;
    auto in_case = [&](const std::string& relative) { return case_dir / relative; };
    for (const auto& [file, mode] : c.files) write_file(in_case(file), "#!/bin/sh\n", mode);
    std::vector<std::string> vars;
    // An empty list selects the usual PATH and HOME, so a case cannot ask for no variables at all
    // this way. To leave PATH unset it lists only HOME, as "PATH unset falls to HOME" does.
    if (c.env.empty()) {
      vars = {"PATH=" + in_case("bin") + ":" + in_case("other"), "HOME=" + in_case("home")};
    } else {
      for (auto v : c.env) {
        // Only the first '@' is replaced, so a variable can name one folder. "HOME=home" has none
        // and stays relative, which is what its case needs.
        if (auto at = v.find('@'); at != std::string::npos) v.replace(at, 1, case_dir.path() + "/");
        vars.push_back(v);
      }
    }
    std::optional<std::string> account;
    // Drops the leading '@': "@home" becomes the case's folder plus "/home". Without an account
    // home, the lookup has nowhere to go after PATH.
    if (c.account_home) account = case_dir.path() + "/" + c.account_home->substr(1);
    FixedEnvironment env(vars, account);
    std::optional<std::string> expected;
    if (c.expect) expected = in_case(*c.expect);
    EXPECT_EQ(kova_bin(env), expected) << c.name;
  }
}

// The working directory is whatever folder the launcher was started from (a download folder,
// say): no PATH entry may stand for it, and with PATH unset the system's default path is searched.
TEST_F(Lookup, NeverTheWorkingDirectory) {
  // Executable decoys: "." or an empty entry would find the first kova, and "bin" the one below
  // it. The planted sh would show up in place of /bin/sh if an unset PATH led to the working
  // directory.
  write_file(dir / "kova", "#!/bin/sh\n", 0755);
  write_file(dir / "sh", "#!/bin/sh\n", 0755);
  write_file(dir / "bin/kova", "#!/bin/sh\n", 0755);
  struct Case {
    const char* name;
    std::optional<std::string> path;  // nothing: PATH unset
    const char* program;
    std::optional<std::string> expect;
  };
  const Case cases[] = {
      {"empty PATH", "", "kova", std::nullopt},
      {"empty entry", ":/nonexistent", "kova", std::nullopt},
      {"trailing empty entry", "/nonexistent:", "kova", std::nullopt},
      {"relative entries", ".:bin:./bin", "kova", std::nullopt},
      {"absolute entry after an empty one", ":" + bin, "kova", bin + "/kova"},
      {"PATH unset: the system's default path", std::nullopt, "sh", "/bin/sh"},
  };
  // The working directory belongs to the whole process, so it is put back for the tests that
  // follow. The loop uses EXPECT, which carries on after a mismatch, so a failed case still
  // reaches that step.
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  for (const auto& c : cases) {
    FixedEnvironment env({});
    // Unset and empty are different inputs: nullopt leaves PATH out, while "" sets it to nothing
    // and must find nothing.
    if (c.path) env.set("PATH", *c.path);
    EXPECT_EQ(find_on_path(c.program, env), c.expect) << c.name;
  }
  std::filesystem::current_path(previous);
}

TEST_F(Lookup, UvUsesItsOwnNamesAndCandidates) {
  write_file(home + "/AppData/Local/uv/uv.exe", "", 0644);
  write_file(home + "/.local/bin/kova", "", 0644);
  FixedEnvironment env({"PATH=" + bin, "HOME=" + home});
  EXPECT_EQ(uv_bin(env), home + "/AppData/Local/uv/uv.exe");
  // The same environment now gives another answer, because an executable on PATH comes before the
  // home candidate found above.
  write_file(bin + "/uv", "", 0755);
  EXPECT_EQ(uv_bin(env), bin + "/uv");
}

}  // namespace
}  // namespace kova
