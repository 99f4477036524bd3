#include "app/launcher.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "app/access_policy.h"
#include "app/command_line.h"
#include "app/dispatcher.h"
#include "app/host_action.h"
#include "app/page_reload_policy.h"
#include "app/serial_worker.h"
#include "app/shell.h"
#include "runtime/base/environment.h"
#include "runtime/gateway/gateway_state.h"
#include "runtime/install/installs_in_flight.h"
#include "runtime/process/os_error.h"
#include "runtime/process/process_ending.h"
#include "runtime/process/url_opener.h"

namespace kova {
namespace {

constexpr std::string_view kPageLostText =
    "Kova cannot show its page: its web process ended three times within half a minute.\n\n"
    "Close this window and start Kova again. If this keeps happening, see "
    "\u201cTroubleshooting\u201d in the Kova README: in a container, for example, WebKit\u2019s "
    "web sandbox may be unable to start.";

// How long the way out waits for endings of our gateway under way: their own bound (the grace,
// then the kill wait), and a moment to collect what they ended.
constexpr std::chrono::milliseconds kEndingsAtExit =
    kStopGrace + kKillWait + std::chrono::milliseconds(500);

int start_up_failed(const std::string& reason) {
  std::fprintf(stderr, "error while running Kova launcher: %s\n", reason.c_str());
  return 101;
}

// The command handler for commands that run with `env`: the dispatcher, behind a test build's
// own commands.
using HandlerFor = std::function<Bridge::Handler(const Environment& env)>;

// A desktop that prevents focus stealing lets a program come forward only with a token from the
// user's request. The command that came with one runs with it over the launcher's environment (on
// X11 the startup-notification id, on Wayland the xdg-activation token, under both names, as GLib
// passes them), so that the default handler it starts gets it; no other command sees it.
LayeredEnvironment with_token(const std::string& token) {
  LayeredEnvironment env(system_environment());
  if (token.empty()) return env;
  env.put("XDG_ACTIVATION_TOKEN", token);
  env.put("DESKTOP_STARTUP_ID", token);
  return env;
}

// A desk asked for from outside the page (the desktop entry's actions) takes the page's own road:
// open_desk through the command handler, on the worker, behind whatever runs there. Only a
// refusal needs the user: the window comes forward, with the request's token, and the sentence
// in its status line.
void open_asked_desk(const HandlerFor& handler_for, SerialWorker& worker, Shell& shell,
                     std::string desk, std::string token) {
  std::string request =
      nlohmann::json{{"command", "open_desk"}, {"args", {{"which", std::move(desk)}}}}.dump(
          -1, ' ', false, nlohmann::json::error_handler_t::replace);
  worker.submit(
      [&handler_for, request = std::move(request), token] {
        const LayeredEnvironment env = with_token(token);
        return handler_for(env)(request);
      },
      [&shell, token](Answer answer) {
        if (answer.ok) return;
        auto sentence = nlohmann::json::parse(answer.json, nullptr, false);
        shell.present(token);
        shell.notify(sentence.is_string() ? sentence.get<std::string>() : answer.json);
      });
}

// Whichever way the launcher ends (the window closed, Ctrl+Q, a signal the shell turned into a
// quit, the display gone), an install still running ends with it: it would run on without its
// deadline, beside the next launcher's. An ending of our gateway under way (a Stop, one in the
// background) is finished, the window already gone: abandoned, a gateway deaf to SIGTERM would
// never get the SIGKILL it is owed, and no later launcher could end it. A command still on the
// worker is otherwise abandoned, and a gateway we started keeps running, its handle released with
// the process.
[[noreturn]] void leave(GatewayEndings& endings, int ending_signal, int status) {
  end_installs_in_flight();
  (void)endings.wait_within(system_clock(), kEndingsAtExit);
  std::fflush(nullptr);
  // Ended by a signal, the launcher ends by it still, so that whoever sent it (a shell that
  // stops its script on an interrupt, say) sees it taken.
  if (ending_signal) {
    // SIGQUIT's own end writes a core file: of a launcher that has already quit in good order,
    // it would show nothing.
    if (ending_signal == SIGQUIT) {
      const struct rlimit no_core {};
      setrlimit(RLIMIT_CORE, &no_core);
    }
    std::signal(ending_signal, SIG_DFL);
    std::raise(ending_signal);
  }
  _exit(status);
}

int run_launcher(int argc, char** argv, const LauncherBuild& build, Shell& shell,
                 const LaunchOptions& launch) {
  GatewayState state;
  const HandlerFor handler_for = [&state, &build](const Environment& env) -> Bridge::Handler {
    Bridge::Handler handler = [dispatcher = Dispatcher(state, env)](
                                  std::string_view request) mutable {
      return dispatcher.handle(request);
    };
    return build.wrap_handler ? build.wrap_handler(std::move(handler)) : handler;
  };
  auto secret = random_secret();
  if (!secret) return start_up_failed("no random source for the bridge: " + secret.error());
  // A command without a token of its own runs with the launcher's environment as it is.
  const Bridge bridge(*secret, handler_for(system_environment()));
  // Commands run here, not on the window's thread, so a 45 s start never freezes the window.
  // Whether an update asked for from the desktop is under way; outlives the worker's tasks.
  bool update_running = false;
  std::optional<SerialWorker> commands;
  try {
    commands.emplace([&shell](SerialWorker::Task task) { shell.post(std::move(task)); });
  } catch (const std::system_error& error) {
    return start_up_failed("unable to create the command thread: " +
                           os_error_text(error.code().value()));
  }
  SerialWorker& worker = *commands;

  ShellOptions options;
  options.assets = build.assets;
  options.icons_png = build.icons_png;
  options.content_policy = build.content_policy;
  options.injected_script = bridge.injected_script();
  options.launch = launch;
  options.alone = build.alone;
  options.start_token = build.start_token;
  options.on_desk_asked = [&handler_for, &worker, &shell](std::string desk, std::string token) {
    open_asked_desk(handler_for, worker, shell, std::move(desk), std::move(token));
  };
  // An update asked for from the desktop: the window comes forward at once, with the request's
  // token, since the update takes a while and the window is where it shows.
  options.on_update_asked = [&worker, &shell, &state, &update_running](std::string token) {
    shell.present(token);
    run_asked_update(worker, shell, update_running, [&state](const UpdateProgress& progress) {
      return update_kova(state, system_environment(), system_clock(), progress);
    });
  };
  options.on_message = [&bridge, &handler_for, &worker, &shell](
                           std::string message, std::string page_uri,
                           std::function<void(std::string)> reply) {
    if (!is_page_address(page_uri)) {
      reply(reply_text(refused_sender()));
      return;
    }
    // Taken now, at the press, on the window's thread: the desk opens in front even when it
    // waits on the worker behind a long command.
    std::string token = bridge.command_of(message) == "open_desk" ? shell.launch_token() : "";
    worker.submit(
        [&bridge, &handler_for, message = std::move(message), token = std::move(token)] {
          if (token.empty()) return bridge.answer(message);
          const LayeredEnvironment env = with_token(token);
          return bridge.answer(message, handler_for(env));
        },
        [reply = std::move(reply)](Answer answer) { reply(reply_text(answer)); });
  };
  options.on_new_window = [](std::string url) {
    if (!address_allowed(url)) return;
    // The default handler may take a while to exit; neither the window nor a queued command
    // waits for it, and its failure has nobody to tell.
    std::thread([url = std::move(url)] { (void)open_url(url); }).detach();
  };

  PageReloadPolicy recovery;
  options.on_page_ended = [&recovery] {
    return recovery.reload_after_end(std::chrono::steady_clock::now());
  };
  options.page_lost_text = std::string(kPageLostText);
  int ending_signal = 0;
  options.on_ending_signal = [&ending_signal](int signal_number) { ending_signal = signal_number; };
  // GTK would exit with status 1 here, leaving an install running.
  options.on_display_lost = [&state] { leave(state.endings(), 0, 1); };

  auto shown = shell.run(argc, argv, options);
  if (!shown) return start_up_failed(shown.error());
  leave(state.endings(), ending_signal, 0);
}

}  // namespace

int run(int argc, char** argv, const LauncherBuild& build) {
  // Whatever else fails before the window runs (memory, most likely) ends the same way.
  try {
    Shell& shell = build.shell ? *build.shell : platform_shell();
    // The toolkit's options go first; ours are answered before anything else, so that
    // --version and --help work with no display.
    auto empty_display = refuse_empty_display(argc, argv);
    shell.take_options(argc, argv);
    auto parsed = parse_command_line(argc, argv, build.extra_option_prefixes);
    const auto* answered = std::get_if<CommandLineExit>(&parsed);
    if (!answered && empty_display) answered = &*empty_display;
    if (answered) {
      std::fputs(answered->text.c_str(), answered->status == 0 ? stdout : stderr);
      return answered->status;
    }
    return run_launcher(argc, argv, build, shell, std::get<LaunchOptions>(parsed));
  } catch (const std::exception& error) {
    return start_up_failed(error.what());
  } catch (...) {
    return start_up_failed("an unknown error");
  }
}

}  // namespace kova
