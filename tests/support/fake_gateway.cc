// A stand-in for the gateway on 127.0.0.1:18792, for tests and benchmarks.
//
//   fake_gateway [--status N] [--mode answer|silent|garbage|close|cut|drip|flaky|hang]
//                [--header-delay-ms N] [--start-delay-ms N] [--exit-after-ms N] [--exit-code N]
//                [--kill-self-after-ms N] [--ready-file PATH] [--log-file PATH [--log-times]]
//                [--port N] [--address ADDRESS] [--worker] [--supervisor-dies-after-ms N]
//                [--leave-group] [--on-term drain|ignore [--drain-ms N]] [--mark-file PATH]
//                [--suspend-after-ms N] [--helper PID_FILE] [--note-signals PATH]
//                [--share-listener PID_FILE] [--busy-ms N] [ignored words...]
//
// "cut" closes in the middle of the headers; "drip" sends its answer one byte every 25 ms;
// "flaky" answers every second request with 503; "hang" listens but never accepts, as a hung
// gateway does. --address binds that IPv4 or IPv6 address instead of 127.0.0.1 ("::" takes
// both). --worker serves from a forked child while the first process only waits, as a supervisor
// with its workers does; the supervisor ends at once on SIGTERM (--on-term is its worker's), and
// --supervisor-dies-after-ms kills it (SIGKILL) while its worker goes on serving, as a crash
// does. --leave-group first moves the process into its parent's process group (with --worker,
// only the supervisor moves, after the fork, and it stays once its worker has gone).
// --on-term drain keeps answering for --drain-ms (500) after SIGTERM, then writes "drained" to
// --mark-file and exits 0, as a server finishing its work does; --on-term ignore ignores SIGTERM.
// --suspend-after-ms stops the gateway's whole process group (SIGSTOP) that long after it
// listens, as a job-control stop does; only a gateway in a group of its own may use it.
// --helper forks a helper that ignores SIGTERM, stays in the group and writes its id to PID_FILE.
// --note-signals appends "TERM" or "CONT" to PATH for each SIGTERM or SIGCONT received, and
// otherwise ignores them: a process that must never be signalled shows it was not.
// --share-listener forks, once listening, a second process that holds the same socket and serves
// beside the first (as a pre-forking server's workers do), and writes its id to PID_FILE.
// --busy-ms holds every answer until that long after it listens, as a gateway busy at its start
// does, then answers at once.
// Unknown words are ignored so a fake `kova` can append "kova gateway run" to the command line,
// which is how a gateway's arguments read. Exits 3 with a message when the port is taken.
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

namespace {

struct Options {
  int status = 200;
  std::string mode = "answer";
  int header_delay_ms = 0;
  int start_delay_ms = 0;
  int exit_after_ms = -1;
  int exit_code = 0;
  int kill_self_after_ms = -1;
  std::string ready_file;
  std::string log_file;
  bool log_times = false;  // prefix each logged request with CLOCK_MONOTONIC nanoseconds
  int port = 18792;
  std::string address = "127.0.0.1";
  bool worker = false;
  int supervisor_dies_after_ms = -1;
  int suspend_after_ms = -1;
  bool leave_group = false;
  std::string on_term;
  int drain_ms = 500;
  std::string mark_file;
  std::string helper_pid_file;
  std::string signal_notes;
  std::string share_listener_pid_file;
  int busy_ms = 0;
};

std::chrono::steady_clock::time_point listening_since;

volatile sig_atomic_t term_received = 0;

void note_term(int) { term_received = 1; }

const char* signal_note_path = nullptr;

void note_signal(int signal_number) {
  int saved = errno;
  int fd = open(signal_note_path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd >= 0) {
    const char* text = signal_number == SIGTERM ? "TERM\n" : "CONT\n";
    (void)!write(fd, text, std::strlen(text));
    close(fd);
  }
  errno = saved;
}

void write_text(const std::string& path, const std::string& text) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  while (write(fd, text.data(), text.size()) < 0 && errno == EINTR) {
  }
  close(fd);
}

using Clock = std::chrono::steady_clock;

void write_all(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

std::string read_request(int fd) {
  std::string request;
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 2000) <= 0) break;
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    request.append(buffer, static_cast<size_t>(n));
  }
  return request;
}

void log_request(const Options& options, const std::string& request) {
  if (options.log_file.empty()) return;
  std::string line = request.substr(0, request.find("\r\n")) + "\n";
  if (options.log_times) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    line = std::to_string(now.tv_sec * 1000000000LL + now.tv_nsec) + " " + line;
  }
  int fd = open(options.log_file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  while (write(fd, line.data(), line.size()) < 0 && errno == EINTR) {
  }
  close(fd);
}

void serve(const Options& options, int client) {
  std::string request = read_request(client);
  log_request(options, request);
  if (options.mode == "silent") {
    // Hold the connection open without a word until the client gives up.
    char byte;
    pollfd p{client, POLLIN, 0};
    while (poll(&p, 1, 5000) > 0 && recv(client, &byte, 1, 0) > 0) {
    }
    return;
  }
  if (options.mode == "close") return;
  static std::atomic<int> requests = 0;
  const int status = options.mode == "flaky" && ++requests % 2 == 0 ? 503 : options.status;
  if (options.busy_ms > 0) {
    std::this_thread::sleep_until(listening_since + std::chrono::milliseconds(options.busy_ms));
  }
  if (options.header_delay_ms > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(options.header_delay_ms));
  }
  if (options.mode == "garbage") {
    write_all(client, "\x01\x02 this is not HTTP \xff\xfe\r\n\r\n");
    return;
  }
  std::string body = status == 204 ? "" : "ok";
  std::string answer = "HTTP/1.1 " + std::to_string(status) + " Fake\r\nContent-Length: " +
                       std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  if (options.mode == "cut") {
    write_all(client, answer.substr(0, answer.find("Content-Length") + 7));
    return;
  }
  if (options.mode == "drip") {
    for (char byte : answer) {
      write_all(client, std::string(1, byte));
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return;
  }
  write_all(client, answer);
}

int parse_int(const char* text) { return static_cast<int>(std::strtol(text, nullptr, 10)); }

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
    auto take = [&] { ++i; return next; };
    if (arg == "--log-times") options.log_times = true;
    if (arg == "--worker") options.worker = true;
    if (arg == "--leave-group") options.leave_group = true;
    if (!next) continue;
    if (arg == "--status") options.status = parse_int(take());
    else if (arg == "--mode") options.mode = take();
    else if (arg == "--header-delay-ms") options.header_delay_ms = parse_int(take());
    else if (arg == "--start-delay-ms") options.start_delay_ms = parse_int(take());
    else if (arg == "--exit-after-ms") options.exit_after_ms = parse_int(take());
    else if (arg == "--exit-code") options.exit_code = parse_int(take());
    else if (arg == "--kill-self-after-ms") options.kill_self_after_ms = parse_int(take());
    else if (arg == "--ready-file") options.ready_file = take();
    else if (arg == "--log-file") options.log_file = take();
    else if (arg == "--port") options.port = parse_int(take());
    else if (arg == "--address") options.address = take();
    else if (arg == "--supervisor-dies-after-ms") options.supervisor_dies_after_ms = parse_int(take());
    else if (arg == "--suspend-after-ms") options.suspend_after_ms = parse_int(take());
    else if (arg == "--on-term") options.on_term = take();
    else if (arg == "--drain-ms") options.drain_ms = parse_int(take());
    else if (arg == "--mark-file") options.mark_file = take();
    else if (arg == "--helper") options.helper_pid_file = take();
    else if (arg == "--note-signals") options.signal_notes = take();
    else if (arg == "--share-listener") options.share_listener_pid_file = take();
    else if (arg == "--busy-ms") options.busy_ms = parse_int(take());
  }
  signal(SIGPIPE, SIG_IGN);
  if (options.on_term == "ignore") signal(SIGTERM, SIG_IGN);
  if (options.on_term == "drain") {
    struct sigaction action {};
    action.sa_handler = note_term;
    sigaction(SIGTERM, &action, nullptr);
  }
  if (!options.signal_notes.empty()) {
    signal_note_path = options.signal_notes.c_str();
    struct sigaction action {};
    action.sa_handler = note_signal;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGCONT, &action, nullptr);
  }
  if (!options.helper_pid_file.empty()) {
    pid_t helper = fork();
    if (helper < 0) return 4;
    if (helper == 0) {
      signal(SIGTERM, SIG_IGN);
      write_text(options.helper_pid_file, std::to_string(getpid()) + "\n");
      for (;;) pause();
    }
    // Only once the helper ignores SIGTERM is the gateway ready to be stopped.
    for (int i = 0; i < 1000 && access(options.helper_pid_file.c_str(), F_OK) != 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  if (options.leave_group && !options.worker) setpgid(0, getpgid(getppid()));
  if (options.worker) {
    pid_t worker = fork();
    if (worker < 0) return 4;
    if (worker > 0) {
      if (options.leave_group) setpgid(0, getpgid(getppid()));
      signal(SIGTERM, SIG_DFL);
      // The supervisor: it outlives its worker only to be killed.
      const auto began = Clock::now();
      for (;;) {
        int status = 0;
        pid_t rc = waitpid(worker, &status, WNOHANG);
        if (rc == worker || (rc < 0 && errno != EINTR)) break;
        if (options.supervisor_dies_after_ms >= 0 &&
            Clock::now() - began >= std::chrono::milliseconds(options.supervisor_dies_after_ms)) {
          raise(SIGKILL);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      while (options.leave_group) pause();
      return 0;
    }
  }

  auto started = Clock::now();
  auto deadline_reached = [&](int ms) {
    return ms >= 0 && Clock::now() - started >= std::chrono::milliseconds(ms);
  };
  std::optional<Clock::time_point> term_at;
  auto check_exit = [&] {
    if (deadline_reached(options.kill_self_after_ms)) raise(SIGKILL);
    if (deadline_reached(options.exit_after_ms)) std::exit(options.exit_code);
    if (!term_received) return;
    if (!term_at) term_at = Clock::now();
    if (Clock::now() - *term_at >= std::chrono::milliseconds(options.drain_ms)) {
      if (!options.mark_file.empty()) write_text(options.mark_file, "drained\n");
      std::exit(0);
    }
  };

  while (options.start_delay_ms > 0 && !deadline_reached(options.start_delay_ms)) {
    check_exit();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  sockaddr_storage address{};
  socklen_t address_size = 0;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
  if (inet_pton(AF_INET, options.address.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(static_cast<uint16_t>(options.port));
    address_size = sizeof *v4;
  } else if (inet_pton(AF_INET6, options.address.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(static_cast<uint16_t>(options.port));
    address_size = sizeof *v6;
  } else {
    std::fprintf(stderr, "fake_gateway: not an address: %s\n", options.address.c_str());
    return 2;
  }
  int server = socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  setsockopt(server, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (bind(server, reinterpret_cast<sockaddr*>(&address), address_size) != 0 ||
      listen(server, 64) != 0) {
    std::fprintf(stderr, "fake_gateway: cannot listen on %s port %d: %s\n",
                 options.address.c_str(), options.port, std::strerror(errno));
    return 3;
  }
  if (!options.share_listener_pid_file.empty()) {
    pid_t sharer = fork();
    if (sharer < 0) return 4;
    if (sharer > 0) write_text(options.share_listener_pid_file, std::to_string(sharer) + "\n");
  }
  const auto listening = Clock::now();
  listening_since = listening;
  bool suspended = false;
  if (!options.ready_file.empty()) {
    int fd = open(options.ready_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) close(fd);
  }

  for (;;) {
    check_exit();
    if (options.suspend_after_ms >= 0 && !suspended &&
        Clock::now() - listening >= std::chrono::milliseconds(options.suspend_after_ms)) {
      suspended = true;
      kill(0, SIGSTOP);
    }
    if (options.mode == "hang") {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    pollfd p{server, POLLIN, 0};
    if (poll(&p, 1, 10) <= 0) continue;
    int client = accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    // Each connection on its own thread, as a real server answers: a slow answer, or someone
    // else's probe of the same port, holds up no other request.
    std::thread([&options, client] {
      serve(options, client);
      close(client);
    }).detach();
  }
}
