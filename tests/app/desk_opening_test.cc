// Opening a desk with the real xdg-open on a desktop it does not recognise: it starts the browser
// registered for http itself and lasts as long as the browser does.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <thread>

#include "app/dispatcher.h"
#include "app/serial_worker.h"
#include "tests/support/test_support.h"

namespace kova {
namespace {

using namespace std::chrono_literals;
using testing::read_file;
using testing::write_file;
using testing::write_script;

TEST(DeskOpening, ABrowserInTheForegroundHoldsUpNoCommand) {
  ASSERT_TRUE(std::filesystem::exists("/usr/bin/xdg-open")) << "xdg-utils is not installed";
  testing::TempDir dir;
  // The browser notes its process, its parent (xdg-open's shell) and the address, then stays.
  write_script(dir / "browser", "printf '%s\\n' \"$@\" > \"$HOME/browser.args\"\n"
                                "echo \"$$ $PPID\" > \"$HOME/browser.pid\"\n"
                                "exec sleep 60\n");
  write_file(dir / "home/.local/share/applications/kova-test-browser.desktop",
             "[Desktop Entry]\nType=Application\nName=Test Browser\nExec=" + (dir / "browser") +
                 " %u\nMimeType=x-scheme-handler/http;\n");
  write_file(dir / "home/.config/mimeapps.list",
             "[Default Applications]\nx-scheme-handler/http=kova-test-browser.desktop\n");
  FixedEnvironment env = testing::test_environment(dir / "bin", dir / "home");
  // A display xdg-open can name but no desktop environment it knows: its generic path.
  env.set("DISPLAY", ":0");
  write_file(dir / "bin/kova", "", 0755);

  testing::FakeGateway gateway;
  GatewayState state;
  Dispatcher dispatcher(state, env);
  std::mutex mutex;
  std::condition_variable answered;
  std::vector<std::string> order;
  pid_t browser = 0, handler = 0;
  auto read_browser_pid = [&] {
    std::istringstream(read_file(dir / "home/browser.pid")) >> browser >> handler;
    return browser > 0;
  };
  SerialWorker worker([](SerialWorker::Task task) { task(); });
  worker.submit([&] { return dispatcher.handle(R"({"command":"open_desk","args":{"which":"terminal"}})"); },
                [&](Answer answer) {
                  std::lock_guard lock(mutex);
                  order.push_back("open_desk " + answer.json);
                  answered.notify_all();
                });
  worker.submit([&] { return dispatcher.handle(R"({"command":"get_status"})"); },
                [&](Answer answer) {
                  std::lock_guard lock(mutex);
                  order.push_back(answer.ok ? "get_status" : "get_status failed");
                  answered.notify_all();
                });
  {
    // Both answered while the browser, which stays 60 s, still runs: neither waited for it.
    std::unique_lock lock(mutex);
    ASSERT_TRUE(answered.wait_for(lock, 30s, [&] { return order.size() == 2; }))
        << "a command waited for the browser to end";
  }
  EXPECT_EQ(order, (std::vector<std::string>{"open_desk null", "get_status"}));
  for (int i = 0; i < 1000 && !read_browser_pid(); ++i) std::this_thread::sleep_for(10ms);
  ASSERT_GT(browser, 0) << "xdg-open never started the registered browser";
  EXPECT_EQ(read_file(dir / "home/browser.args"), "http://127.0.0.1:18792/trade/\n");
  // Once the browser's script has become the browser (sleep), nothing but 0-2 is left open.
  ASSERT_TRUE(testing::wait_until_named(browser, "sleep"));
  EXPECT_EQ(testing::open_descriptors(browser), (std::vector<std::string>{"0", "1", "2"}));

  // The user quits the browser: xdg-open ends, and nothing of it is left behind.
  ASSERT_TRUE(testing::process_exists(handler));
  kill(browser, SIGTERM);
  for (int i = 0; i < 500 && testing::process_exists(handler); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(testing::process_exists(handler)) << "xdg-open was not reaped";
}

}  // namespace
}  // namespace kova
