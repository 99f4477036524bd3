#include "app/gtk/executable/one_instance.h"

#include <sys/stat.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>

#include "build_config.h"
#include "runtime/base/environment.h"

namespace kova::gtk {
namespace {

// Runs `work` with a cancellable that is cancelled after `limit`: a launcher that is stopped or
// stuck never answers, and D-Bus would wait 25 s for it. Answers whether it was.
template <class Work>
bool cancelled_after(std::chrono::milliseconds limit, Work work) {
  GCancellable* cancellable = g_cancellable_new();
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  std::optional<std::thread> watchdog;
  try {
    watchdog.emplace([&] {
      std::unique_lock lock(mutex);
      if (!finished.wait_for(lock, limit, [&] { return done; })) g_cancellable_cancel(cancellable);
    });
  } catch (const std::system_error&) {
    // No thread to spare: wait as long as D-Bus does.
  }
  work(cancellable);
  {
    std::lock_guard lock(mutex);
    done = true;
  }
  finished.notify_one();
  if (watchdog) watchdog->join();
  const bool cancelled = g_cancellable_is_cancelled(cancellable) != FALSE;
  g_object_unref(cancellable);
  return cancelled;
}

}  // namespace

// Whether the session announces a bus in one of the two places the freedesktop standards name.
// Otherwise GLib would start one of its own through dbus-launch, a bus no other program of the
// session knows: a launcher without a session bus runs alone, as it always did.
bool session_bus_advertised() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return std::string_view(address) != kNoSessionBus;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return false;
  struct stat info {};
  std::string socket = std::string(runtime) + "/bus";
  return stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// Registers `application` on the session bus, and finds out whether another launcher holds the
// name, giving up after `limit`. Every call registering makes honours the cancellable. The
// connection is GLib's one to the session bus, held from here on: the window, when a start that
// handed nothing over shows one, registers on it instead of connecting again.
Registration register_within(GApplication* application, std::chrono::milliseconds limit) {
  Registration registration = Registration::kFailed;
  const bool cancelled = cancelled_after(limit, [&](GCancellable* cancellable) {
    if (!g_bus_get_sync(G_BUS_TYPE_SESSION, cancellable, nullptr)) return;
    if (g_application_register(application, cancellable, nullptr)) {
      registration = Registration::kDone;
    }
  });
  if (cancelled && registration == Registration::kFailed) registration = Registration::kGivenUp;
  return registration;
}

// GTK 3's own entry from DESKTOP_STARTUP_ID while the variable is there, and ours under its own
// name: GTK takes the variable out of the environment when it opens the display, and never sends
// XDG_ACTIVATION_TOKEN.
void add_request_data(GVariantBuilder* platform_data, const std::string& token) {
  const char* startup_id = g_getenv("DESKTOP_STARTUP_ID");
  if (startup_id && *startup_id && g_utf8_validate(startup_id, -1, nullptr)) {
    g_variant_builder_add(platform_data, "{sv}", "desktop-startup-id",
                          g_variant_new_string(startup_id));
  }
  if (token.empty()) return;
  g_variant_builder_add(platform_data, "{sv}", "activation-token",
                        g_variant_new_string(token.c_str()));
}

// Another launcher runs in this session: it brings its window forward, with the startup
// notification id or activation token sent along, or it takes the desk or the update asked for.
void hand_over(GApplication* application, const LaunchOptions& launch) {
  auto* actions = G_ACTION_GROUP(application);
  const bool desk_asked = launch.desk && g_utf8_validate(launch.desk->c_str(), -1, nullptr);
  if (desk_asked) {
    g_action_group_activate_action(actions, "open-desk", g_variant_new_string(launch.desk->c_str()));
  }
  if (launch.update) g_action_group_activate_action(actions, "update", nullptr);
  if (!desk_asked && !launch.update) g_application_activate(application);
  if (GDBusConnection* bus = g_application_get_dbus_connection(application)) {
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
  }
}

}  // namespace kova::gtk
