/*
 * Converts between an exit code or signal number, the packed integer waitpid reports, and readable
 * text. Both factories build that integer by hand, and success() and text() take it apart again
 * with the system's W macros, so the two sides must agree on the bit layout.
 */
#include "runtime/process/exit_status.h"

#include <signal.h>
#include <sys/wait.h>

namespace kova {

const char* signal_name(int signal_number) {
  switch (signal_number) {
    case SIGHUP: return "SIGHUP";
    case SIGINT: return "SIGINT";
    case SIGQUIT: return "SIGQUIT";
    case SIGILL: return "SIGILL";
    case SIGTRAP: return "SIGTRAP";
    case SIGABRT: return "SIGABRT";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGKILL: return "SIGKILL";
    case SIGUSR1: return "SIGUSR1";
    case SIGSEGV: return "SIGSEGV";
    case SIGUSR2: return "SIGUSR2";
    case SIGPIPE: return "SIGPIPE";
    case SIGALRM: return "SIGALRM";
    case SIGTERM: return "SIGTERM";
#ifdef SIGSTKFLT
    case SIGSTKFLT: return "SIGSTKFLT";
#endif
    case SIGCHLD: return "SIGCHLD";
    case SIGCONT: return "SIGCONT";
    case SIGSTOP: return "SIGSTOP";
    case SIGTSTP: return "SIGTSTP";
    case SIGTTIN: return "SIGTTIN";
    case SIGTTOU: return "SIGTTOU";
    case SIGURG: return "SIGURG";
    case SIGXCPU: return "SIGXCPU";
    case SIGXFSZ: return "SIGXFSZ";
    case SIGVTALRM: return "SIGVTALRM";
    case SIGPROF: return "SIGPROF";
    case SIGWINCH: return "SIGWINCH";
    case SIGIO: return "SIGIO";
#ifdef SIGPWR
    case SIGPWR: return "SIGPWR";
#endif
    case SIGSYS: return "SIGSYS";
    default: return nullptr;
  }
}

// The code goes in bits 8 to 15 with the low byte zero, which marks a normal exit: exited(1) holds
// 256. Higher bits are dropped, so exited(256) reads back as 0.
ExitStatus ExitStatus::exited(int code) { return ExitStatus((code & 0xff) << 8); }

// The signal takes the low seven bits and the core flag is 0x80: signaled(6, true) holds 134.
ExitStatus ExitStatus::signaled(int signal_number, bool core_dumped) {
  return ExitStatus((signal_number & 0x7f) | (core_dumped ? 0x80 : 0));
}

bool ExitStatus::success() const { return WIFEXITED(wait_status_) && WEXITSTATUS(wait_status_) == 0; }

std::string ExitStatus::text() const {
  if (WIFEXITED(wait_status_)) return "exit status: " + std::to_string(WEXITSTATUS(wait_status_));
  if (WIFSIGNALED(wait_status_)) {
    int number = WTERMSIG(wait_status_);
    std::string text = "signal: " + std::to_string(number);
    // Numbers outside the table, such as real-time signals, appear without a name.
    if (const char* name = signal_name(number)) text += std::string(" (") + name + ")";
    if (WCOREDUMP(wait_status_)) text += " (core dumped)";
    return text;
  }
  return "unrecognised wait status: " + std::to_string(wait_status_);
}

}  // namespace kova
