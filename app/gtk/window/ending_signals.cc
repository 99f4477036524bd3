#include "app/gtk/window/ending_signals.h"

#include <glib-unix.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace kova::gtk {
namespace {

// Written by the handler, read on the main loop. GLib's own signal sources know no SIGQUIT, so
// all four take this one road.
int wake_fd = -1;

void on_signal_arrived(int signal_number) {
  const int saved = errno;
  const char byte = static_cast<char>(signal_number);
  // A full pipe already holds a wake-up; the loop reads every byte it finds.
  (void)!write(wake_fd, &byte, 1);
  errno = saved;
}

gboolean on_wake(gint fd, GIOCondition, gpointer data) {
  const auto& on_signal = *static_cast<std::function<void(int)>*>(data);
  char bytes[16];
  ssize_t got;
  while ((got = read(fd, bytes, sizeof bytes)) > 0) {
    for (ssize_t i = 0; i < got; ++i) on_signal(bytes[i]);
  }
  return G_SOURCE_CONTINUE;
}

bool ignored_at_start(int signal_number) {
  struct sigaction current {};
  return sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

void watch_ending_signals(std::function<void(int signal_number)> on_signal) {
  int fds[2];
  if (!g_unix_open_pipe(fds, FD_CLOEXEC, nullptr)) return;
  g_unix_set_fd_nonblocking(fds[0], TRUE, nullptr);
  g_unix_set_fd_nonblocking(fds[1], TRUE, nullptr);
  wake_fd = fds[1];
  // Lives as long as the process, as the watch does.
  g_unix_fd_add(fds[0], G_IO_IN, on_wake, new std::function<void(int)>(std::move(on_signal)));
  for (int signal_number : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    if (ignored_at_start(signal_number)) continue;
    struct sigaction action {};
    action.sa_handler = on_signal_arrived;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal_number, &action, nullptr);
  }
}

}  // namespace kova::gtk
