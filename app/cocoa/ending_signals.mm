#include "app/cocoa/ending_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <utility>

#include "app/cocoa/main_loop.h"

namespace kova::cocoa {
namespace {

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
int signal_pipe[2] = {-1, -1};

// All a handler may do: write the number where a thread of ours reads it.
void on_ending_signal(int signal_number) {
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(signal_number);
  (void)write(signal_pipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

// A pipe and a reading thread rather than a dispatch source: AppKit's run loop wakes for a
// posted task, and this needs nothing but POSIX besides.
void watch_ending_signals(std::function<void(int)> on_signal) {
  if (pipe(signal_pipe) != 0) return;
  for (int fd : signal_pipe) fcntl(fd, F_SETFD, FD_CLOEXEC);
  std::thread([on_signal = std::move(on_signal)] {
    unsigned char byte = 0;
    for (;;) {
      const ssize_t got = read(signal_pipe[0], &byte, 1);
      if (got < 0 && errno == EINTR) continue;
      if (got != 1) return;
      const int signal_number = byte;
      post_to_main_loop([&on_signal, signal_number] { on_signal(signal_number); });
    }
  }).detach();
  for (int signal_number : kEndingSignals) {
    struct sigaction current {};
    sigaction(signal_number, nullptr, &current);
    if (current.sa_handler == SIG_IGN) continue;
    struct sigaction wanted {};
    wanted.sa_handler = on_ending_signal;
    sigemptyset(&wanted.sa_mask);
    wanted.sa_flags = SA_RESTART;
    sigaction(signal_number, &wanted, nullptr);
  }
}

}  // namespace kova::cocoa
