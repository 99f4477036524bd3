#include "app/gtk/one_instance.h"

#include <sys/stat.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

namespace kova::gtk {

// Whether the session announces a bus in one of the two places the freedesktop standards name.
// Otherwise GLib would start one of its own through dbus-launch, a bus no other program of the
// session knows: a launcher without a session bus runs alone, as it always did.
bool session_bus_advertised() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return false;
  struct stat info {};
  std::string socket = std::string(runtime) + "/bus";
  return stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// Registers `application` on the session bus, and finds out whether another launcher holds the
// name, giving up after `limit`: a launcher that is stopped or stuck never answers, and D-Bus
// would wait 25 s for it. Every call registering makes honours the cancellable.
bool register_within(GApplication* application, std::chrono::milliseconds limit) {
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
  GError* error = nullptr;
  const bool registered = g_application_register(application, cancellable, &error) != FALSE;
  {
    std::lock_guard lock(mutex);
    done = true;
  }
  finished.notify_one();
  if (watchdog) watchdog->join();
  g_clear_error(&error);
  g_object_unref(cancellable);
  return registered;
}

// Another launcher runs in this session: it brings its window forward, with the startup
// notification id or activation token that GTK sends along, or it takes the desk or the update
// asked for.
void hand_over(GApplication* application, const ShellOptions& options) {
  const std::optional<std::string>& desk = options.desk;
  const bool desk_asked = desk && g_utf8_validate(desk->c_str(), -1, nullptr);
  if (desk_asked) {
    g_action_group_activate_action(G_ACTION_GROUP(application), "open-desk",
                                   g_variant_new_string(desk->c_str()));
  }
  if (options.update) g_action_group_activate_action(G_ACTION_GROUP(application), "update", nullptr);
  if (!desk_asked && !options.update) g_application_activate(application);
  if (GDBusConnection* bus = g_application_get_dbus_connection(application)) {
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
  }
}

}  // namespace kova::gtk
