// libFuzzer target: one posted message, decoded by the bridge and by the dispatcher on its own.
//
// Every answer must be one the injected script can settle on: a reply that parses, an error
// value that is a string, a result that is a status record or null. The commands run for real
// against an environment where nothing can start: PATH is an empty folder and HOME an empty one,
// so no tool is found and every spawn fails before a process exists; time is a fake clock. Any
// attempt to start a process stops the run (the process functions below replace the system's).
// The health probe still reaches 127.0.0.1:18792; whether something answers there changes which
// answer comes back, not whether it is well formed.
//
//   build/fuzz/tests/kova_bridge_fuzzer -dict=tests/fuzz/bridge.dict tests/fuzz/corpus
#include <spawn.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "app/bridge.h"
#include "app/dispatcher.h"
#include "tests/support/test_support.h"

namespace {

[[noreturn]] void process_started(const char* how) {
  std::fprintf(stderr, "the fuzz target tried to start a process (%s)\n", how);
  std::abort();
}

}  // namespace

extern "C" int posix_spawn(pid_t*, const char*, const posix_spawn_file_actions_t*,
                           const posix_spawnattr_t*, char* const[], char* const[]) {
  process_started("posix_spawn");
}
extern "C" int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*,
                            const posix_spawnattr_t*, char* const[], char* const[]) {
  process_started("posix_spawnp");
}
extern "C" pid_t fork() noexcept { process_started("fork"); }
extern "C" pid_t vfork() noexcept { process_started("vfork"); }

namespace {

// The secret the seeds carry, so that mutated messages get past the sender check.
constexpr std::string_view kSecret = "f0f0f0f0f0f0f0f0";

struct Sandbox {
  Sandbox() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kova-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    root = pattern;
    std::filesystem::create_directory(root + "/empty");
    std::filesystem::create_directory(root + "/home");
  }
  ~Sandbox() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  std::string root;
};

void fail(const char* what, const kova::Answer& answer) {
  std::fprintf(stderr, "%s: ok=%d json=%.300s\n", what, answer.ok, answer.json.c_str());
  std::abort();
}

void check(const kova::Answer& answer) {
  auto reply = nlohmann::json::parse(kova::reply_text(answer), nullptr, false);
  if (reply.is_discarded() || !reply.is_object()) fail("reply does not parse", answer);
  const auto& value = reply["value"];
  if (reply["ok"] != answer.ok) fail("reply's ok differs", answer);
  if (!answer.ok) {
    if (!value.is_string() || value.get_ref<const std::string&>().empty()) {
      fail("a refusal is not a sentence", answer);
    }
  } else if (!value.is_null() && !(value.is_object() && value.size() == 5 && value.contains("message"))) {
    fail("a result is neither a status record nor null", answer);
  }
}

// A child of this process, running or ended, other than the sanitizer's symbolizer (which
// libFuzzer starts itself to name newly covered functions); 0 when there is none.
pid_t a_child() {
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream children(task.path() / "children");
    for (pid_t pid; children >> pid;) {
      std::error_code ignored;
      auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ignored);
      if (exe.filename().string().find("symbolizer") == std::string::npos) return pid;
    }
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Sandbox sandbox;
  static const kova::FixedEnvironment env(
      {"PATH=" + sandbox.root + "/empty", "HOME=" + sandbox.root + "/home"});
  const std::string_view message(reinterpret_cast<const char*>(data), size);

  kova::GatewayState state;
  kova::testing::FakeClock clock;
  kova::Dispatcher dispatcher(state, env, clock);
  const kova::Bridge bridge(std::string(kSecret),
                            [&](std::string_view request) { return dispatcher.handle(request); });
  check(bridge.answer(message));
  check(dispatcher.handle(message));

  if (state.managed()) std::abort();
  // No child of any kind, running or ended: nothing was started.
  if (pid_t child = a_child()) {
    std::fprintf(stderr, "child process %d\n", static_cast<int>(child));
    process_started("a child exists");
  }
  return 0;
}
