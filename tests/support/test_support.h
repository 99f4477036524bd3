#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/base/clock.h"
#include "runtime/base/environment.h"
#include "runtime/gateway/gateway_state.h"
#include "runtime/process/process.h"
#include "tests/support/processes.h"

namespace kova::testing {

/// A fresh directory under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  /// path()/relative
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

 private:
  std::string path_;
};

/// Writes a file (creating parent folders) with the given mode.
void write_file(const std::string& path, const std::string& content, unsigned mode = 0644);
/// Writes an executable shell script.
void write_script(const std::string& path, const std::string& body);
std::string read_file(const std::string& path);
bool file_exists(const std::string& path);

/// An environment with only PATH (the test's tool folder and the system folders that the fake
/// tools need) and HOME (a temporary folder), and no account-database home.
FixedEnvironment test_environment(const std::string& tools_dir, const std::string& home_dir);

/// Time that moves only when someone sleeps or advances it.
class FakeClock : public Clock {
 public:
  TimePoint now() override { return now_; }
  void sleep_for(std::chrono::milliseconds duration) override {
    sleeps.push_back(duration);
    now_ += duration;
  }
  void advance(std::chrono::milliseconds duration) { now_ += duration; }
  std::vector<std::chrono::milliseconds> sleeps;

 private:
  TimePoint now_{};
};

/// Fake time that also lets a little real time pass per pause, so a real child gets to act while a
/// wait goes round (starting up, or ending after a signal).
class PacedClock : public FakeClock {
 public:
  void sleep_for(std::chrono::milliseconds duration) override {
    FakeClock::sleep_for(duration);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
};

/// Path of the fake gateway program built beside the tests.
std::string fake_gateway_path();

/// True if something accepts connections on 127.0.0.1:18792.
bool gateway_port_in_use();

/// A test that needs 127.0.0.1:18792 to itself: it fails at once while another program holds it.
/// Whatever it started that still holds the port when it ends (a check failed half-way) is
/// killed with its group, so that one fault shows as one failed test.
class PortFreeTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

/// Starts `command` as the process `wanted` (an id no process has): the kernel is told to hand out
/// that id next, which takes privileges. An error when that cannot be done.
Result<Child> spawn_with_pid(const Command& command, const Environment& env, pid_t wanted);

/// Where this process may not choose the id of the next one (ns_last_pid takes privileges), runs
/// the current test again in a user and PID namespace of its own, where it may, and fails here
/// if it failed there. Returns whether it did: the caller then returns at once.
bool ran_where_process_ids_can_be_chosen();

/// Runs the current test again in a user and PID namespace of its own, where no other process on
/// the machine can take the id it chose, and fails here if it failed there: for a test that lost
/// that race. Returns false in the run inside, where the race cannot be lost.
bool ran_in_a_pid_namespace_of_its_own();

/// Starts the gateway and returns only once something listens on its port (or after 5 s), so
/// the first probe after a start answers.
Result<Child> spawn_until_listening(const Command& command, const Environment& env);

/// Starts `command` and waits up to `limit` for it to create `ready_file`. Throws, naming `what`,
/// when it cannot start, ends first, or is not ready in time (then it is killed).
Child start_until_ready(const Command& command, const Environment& env,
                        const std::string& ready_file, const std::string& what,
                        std::chrono::seconds limit);

/// How a fake gateway's command line reads to whoever looks at it.
enum class Shape {
  kFake,          // …/fake_gateway …
  kKova,          // …/kova gateway run …
  kPython,        // …/python3 …/kova gateway run …, as uv's entry points run
  kPythonModule,  // …/python3 -m kova.cli.main gateway run …
  kTunnel,        // …/ssh … -L 18792:127.0.0.1:18792 box kova gateway run: the words inside only
};

/// The fake gateway with `options`, run through names made in `links_dir` so that its arguments
/// read as `shape`.
Command shaped_fake_gateway(Shape shape, const std::string& links_dir,
                            std::vector<std::string> options);

/// The fake gateway running on 127.0.0.1:18792 (or the --port in its options) with the given
/// options, its command line reading as `shape`, stopped on destruction.
class FakeGateway {
 public:
  explicit FakeGateway(std::vector<std::string> options = {}, Shape shape = Shape::kFake);
  ~FakeGateway();
  FakeGateway(const FakeGateway&) = delete;
  FakeGateway& operator=(const FakeGateway&) = delete;
  pid_t pid() const { return child_->pid(); }
  void stop();

 private:
  TempDir dir_;
  std::optional<Child> child_;
};

/// Sets the lock's poisoned mark the way the product can: a holder leaves by an exception.
void poison(GatewayState& state);

/// A shell line noting where the script's standard streams lead, one line in $HOME/`file`.
std::string note_streams(const std::string& file);

/// Writes a fake `kova` that notes its process id, arguments and standard streams under $HOME
/// (kova.pid, kova.argv, kova.streams) and then becomes the fake gateway with `gateway_options`,
/// its command line ending in "kova gateway run".
void write_fake_kova(const std::string& path, const std::vector<std::string>& gateway_options = {});

}  // namespace kova::testing
