// Linked for macOS by tests/macos/check.sh and never run: it calls every public function of the
// runtime and of the toolkit-free app/ parts, so a function that the macOS C library, libc++
// or libcurl lacks fails the link with its name.
#include <spawn.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <variant>

#include "app/access_policy.h"
#include "app/assets.h"
#include "app/bridge.h"
#include "app/command_line.h"
#include "app/dispatcher.h"
#include "app/launcher.h"
#include "app/serial_worker.h"
#include "app/shell.h"
#include "runtime/base/clock.h"
#include "runtime/base/environment.h"
#include "runtime/base/lookup.h"
#include "runtime/commands/desk.h"
#include "runtime/commands/gateway_control.h"
#include "runtime/gateway/gateway_finder.h"
#include "runtime/gateway/gateway_port.h"
#include "runtime/gateway/gateway_state.h"
#include "runtime/gateway/health_probe.h"
#include "runtime/gateway/status.h"
#include "runtime/install/deadline_run.h"
#include "runtime/install/installation.h"
#include "runtime/install/installs_in_flight.h"
#include "runtime/process/held_process.h"
#include "runtime/process/os_error.h"
#include "runtime/process/platform.h"
#include "runtime/process/process.h"
#include "runtime/process/process_ending.h"
#include "runtime/process/url_opener.h"

namespace kova {

// The Cocoa shell is designed (docs/macos.md) but not written; this stands in for it so that
// everything around it links.
class LinkCheckShell final : public Shell {
 public:
  void take_options(int&, char**&) override {}
  // Exercises the callbacks from the shell's side. on_desk_asked is tested first because it may be
  // unset; on_new_window is called directly, so the options must carry it.
  Result<void> run(int&, char**&, const ShellOptions& options) override {
    options.on_new_window("https://example.invalid/");
    if (options.on_desk_asked) options.on_desk_asked("terminal", "");
    return Error{"no shell in the link check"};
  }
  void present(const std::string& token) override { std::fputs(token.c_str(), stdout); }
  void notify(std::string text) override { std::fputs(text.c_str(), stdout); }
  void show_action(std::string progress) override { std::fputs(progress.c_str(), stdout); }
  void end_action(std::string sentence, std::string) override { std::fputs(sentence.c_str(), stdout); }
  std::string launch_token() override { return {}; }
  // There is no loop to queue on, so the task runs on the calling thread before post returns. A
  // shell with a window must queue it instead, as the PostToUi test requires.
  void post(std::function<void()> task) override { task(); }
};

// Supplies the symbol that callers of platform_shell need at link time; a second definition in the
// same link would be a duplicate symbol. The local static makes one shell on the first call and
// returns that same object afterwards.
Shell& platform_shell() {
  static LinkCheckShell shell;
  return shell;
}

}  // namespace kova

namespace {

using namespace kova;

void use(const std::string& text) { std::fputs(text.c_str(), stdout); }
// The std::string is needed: a bare literal passed to use would pick this bool overload, since
// pointer to bool is a built-in conversion and beats the one to std::string. The function would
// then call itself without end.
void use(bool value) { use(std::string(value ? "true" : "false")); }
// Takes a Result of whatever type and names both ok() and error(), so both are compiled for each T
// used below. The value inside is not read, so T needs no printable form.
template <class T>
void use(const Result<T>& result) {
  use(result.ok() ? std::string("ok") : result.error());
}

// Arguments here need only compile and link. Placeholders such as Child(-1) or process group 1 are
// not examples of how to call these functions in a running program.
void runtime_calls() {
  Clock& clock = system_clock();
  auto started = clock.now();
  clock.sleep_for(std::chrono::milliseconds(1));
  use(clock.now() > started);

  FixedEnvironment env({"PATH=/usr/bin:/bin"}, "/tmp");
  env.set("HOME", "/tmp");
  env.unset("HOME");
  use(env.get("PATH").value_or(""));
  use(env.account_home().value_or(""));
  use(std::to_string(env.child_environment().size()));
  // The same three reads, get, account_home and child_environment, are made on the fixed, the
  // system and the layered environment, because each kind may bring its own definitions and system
  // calls.
  const Environment& system = system_environment();
  use(system.get("HOME").value_or(""));
  use(system.account_home().value_or(""));
  use(std::to_string(system.child_environment().size()));
  LayeredEnvironment layered(env);
  layered.put("XDG_ACTIVATION_TOKEN", "t");
  use(layered.get("XDG_ACTIVATION_TOKEN").value_or(""));
  use(layered.account_home().value_or(""));
  use(std::to_string(layered.child_environment().size()));

  use(os_error_text(2));
  use(home_dir(env).value_or(""));
  use(find_executable(components::kUv, env).value_or(""));
  use(kova_bin(env).value_or(""));
  use(uv_bin(env).value_or(""));
  use(gateway_online());
  use(find_on_path("sh", env).value_or(""));

  use(ExitStatus::exited(1).text());
  use(ExitStatus::signaled(9, true).success());
  use(std::to_string(ExitStatus(0).raw()));
  Command command{"sh", {"-c", "exit 0"}};
  use(run(command, env));
  auto child = spawn(command, env);
  if (child) {
    // Starts from a placeholder so that the next line uses move assignment as well as
    // construction. From there on only moved owns the process; child holds a moved-from value and
    // isn't used again.
    Child moved(-1);
    moved = std::move(child.value());
    use(std::to_string(moved.pid()));
    use(moved.try_wait());
    use(moved.has_ended());
    use(moved.signal(15));
    use(moved.kill());
    use(end_child_group_and_wait(moved, clock));
    use(end_child_group_and_collect(moved, clock).has_value());
    use(moved.wait());
  }
  // Both objects must be initialized before pass_only_standard_streams fills them in, and
  // destroyed afterwards, as POSIX asks. These calls also make the link need the system's own
  // spawn functions.
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  use(std::to_string(pass_only_standard_streams(actions, attr)));
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  use(handler_command("https://example.invalid/").program);
  {
    int ends[2];
    use(std::to_string(make_private_pipe(ends)));
  }

  GatewayState state;
  {
    auto lock = state.lock();
    // Both sides of the || are compiled and so both reach the linker, although at run time slot()
    // would be reached only when the lock is not poisoned. The surrounding block releases the lock
    // before later calls use the same state.
    use(lock.poisoned() || lock.slot().has_value());
  }
  use(state.managed());
  LauncherStatus status = get_status(state, env);
  use(status_found_now(env, true).online);
  use(to_json(status));
  use(json_string(status.message));
  // Passing spawn as a value, not calling it, still makes the linker resolve it.
  // port_listener_pids is handed to find_port_holders below in the same way.
  use(start_gateway(state, env, clock, spawn));
  use(stop_gateway(state, env, clock));
  if (auto stopped = stop_every_gateway(state, clock)) use(stopped->outside.size() == 0);
  {
    auto gateways = kova_gateways_among(find_port_holders(port_listener_pids));
    for (const auto& gateway : gateways) use(gateway.named());
    use(end_outside_gateways(gateways, clock));
  }

  use(uv_installer_command(InstallerSource{}, "/tmp/x").program);
  {
    auto in_flight = InstallInFlight::start(Command{"true", {}}, env, clock, "/tmp/x");
    // Two tests because there are two layers: start may fail, and what it gives on success may
    // itself be empty. Only past both is child() reachable.
    if (in_flight && *in_flight) {
      use(std::to_string((*in_flight)->child().pid()));
      (*in_flight)->finish();
    }
  }
  end_installs_in_flight(clock);
  use(port_taken(components::kGatewayPort));
  use(free_gateway_port(clock).ok());
  // value_or(0) folds the case of no answer into the comparison: with none, 0 == 200 is false.
  use(health_answer(std::chrono::milliseconds(800)).value_or(0) == 200);
  use(collect_ended_gateway(state, clock));
  for (pid_t pid : port_listener_pids(components::kGatewayPort)) {
    use(process_name(pid));
    use(std::to_string(process_arguments(pid).size()));
    // hold may give nothing, for example when the process has gone since it was listed, so the
    // calls on it stay inside the if.
    if (auto held = HeldProcess::hold(pid)) {
      // In POSIX, signal 0 delivers nothing and only checks that the target exists and may be
      // signalled.
      use(held->signal(0));
      use(held->signal_group(0));
      use(held->has_ended() || held->stopped());
      use(held->name());
      use(is_kova_gateway(held->arguments()));
      use(end_held_group_and_wait(*held, clock, kStopGrace, kKillWait));
    }
  }
  use(group_has_live_members(1));
  state.endings().end_in_background(Child(-1), clock);
  { auto counted = state.endings().count(); }
  // The counted object above dies with its block, so neither of the waits here runs while it is
  // alive.
  state.endings().wait();
  use(state.endings().wait_within(clock, kKillWait));
  use(install_uv(env, InstallerSource{}, clock));
  use(install_kova(env, clock));
  use(quiet_in_own_group(Command{"true", {}}).program);
  use(run_with_deadline(Command{"true", {}}, env, clock, kKillWait));
  use(ensure_runtime(env));
  use(open_desk("trade", env));
  use(open_url("https://example.invalid/", env, kHandlerGrace, clock));
}

void app_calls(int argc, char** argv) {
  use(is_page_address("kova://app/index.html"));
  use(navigation_allowed("about:blank"));
  use(address_allowed("https://example.invalid/"));
  use(std::string(content_type_for("/index.html")));
  use(find_asset(page_assets(), "/index.html").has_value());
  use(std::to_string(window_icons_png().size()));

  auto secret = random_secret();
  use(secret);
  GatewayState state;
  // Declaration order matters: the dispatcher is given state, and the bridge's lambda captures the
  // dispatcher by reference. Locals are destroyed in reverse, so each outlives what uses it.
  Dispatcher dispatcher(state, system_environment(), system_clock());
  Bridge bridge(secret ? *secret : "", [&dispatcher](std::string_view request) {
    return dispatcher.handle(request);
  });
  use(bridge.injected_script());
  use(reply_text(bridge.answer(R"({"command":"get_status"})")));
  use(bridge.command_of(R"({"command":"open_desk"})"));
  use(reply_text(refused_sender()));
  use(reply_text(command_not_found("x")));
  use(reply_text(Answer::failure("no")));
  use(notice_script("Start Kova first"));
  // Laid out like a real argv, with the program's name first, so the count passed on is 2 for a
  // single option.
  const char* const args[] = {"dizi-zizeruva", "--version"};
  use(std::holds_alternative<LaunchOptions>(parse_command_line(2, args)));
  use(dispatcher.dispatch("get_status", nlohmann::json::object()).has_value());
  {
    // The post function runs its task at once, so the reply runs on the thread that posted it, not
    // on an owner's loop. The block's end destroys the worker, which brings its destructor into
    // the link.
    SerialWorker worker([](SerialWorker::Task task) { task(); });
    worker.submit([] { return Answer::success("null"); }, [](Answer answer) { use(answer.json); });
  }
  use(std::to_string(kova::run(argc, argv)));
}

}  // namespace

// Both helpers have internal linkage, so they must be called from here: a compiler may discard an
// unused internal function, and the symbols it names would then never reach the linker. A new
// group of calls needs its own call in main.
int main(int argc, char** argv) {
  runtime_calls();
  app_calls(argc, argv);
  return 0;
}
