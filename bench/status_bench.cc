// The cost of one status report, with the gateway down (connection refused) and up (the fake
// gateway answering 200), against a bare loopback GET through the same HTTP client.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <thread>

#include "runtime/gateway/status.h"

namespace {

class GatewayProcess {
 public:
  // The ready file's name carries this process's id, which keeps bench runs going on at the same
  // time apart.
  GatewayProcess() {
    std::string ready = std::filesystem::temp_directory_path() / ("kova-bench-ready-" + std::to_string(getpid()));
    // A file left over under the same name would end the wait below before the gateway is up.
    std::filesystem::remove(ready);
    auto child = kova::spawn({KOVA_FAKE_GATEWAY, {"--ready-file", ready}}, kova::system_environment());
    if (!child) return;
    child_.emplace(std::move(child.value()));
    // At most 1000 sleeps of 5 ms, about 5 s, cut short as soon as the file exists.
    for (int i = 0; i < 1000 && !std::filesystem::exists(ready); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::filesystem::remove(ready);
  }
  ~GatewayProcess() {
    // Empty when the spawn failed. Otherwise the wait after the kill collects the child, so it has
    // ended before the next benchmark runs.
    if (!child_) return;
    (void)child_->kill();
    (void)child_->wait();
  }

 private:
  std::optional<kova::Child> child_;
};

void BM_GetStatusGatewayDown(benchmark::State& state) {
  kova::GatewayState gateway_state;
  // Checked outside the timed loop; after SkipWithError the loop body does not run, so no figure
  // is reported for the wrong gateway state.
  if (kova::get_status(gateway_state).online) state.SkipWithError("something answers on the gateway port");
  for (auto _ : state) benchmark::DoNotOptimize(kova::get_status(gateway_state));
}
BENCHMARK(BM_GetStatusGatewayDown)->Unit(benchmark::kMicrosecond);

void BM_GetStatusGatewayUp(benchmark::State& state) {
  GatewayProcess gateway;
  kova::GatewayState gateway_state;
  if (!kova::get_status(gateway_state).online) state.SkipWithError("the fake gateway is not answering");
  for (auto _ : state) benchmark::DoNotOptimize(kova::get_status(gateway_state));
}
BENCHMARK(BM_GetStatusGatewayUp)->Unit(benchmark::kMicrosecond);

// libcurl treats a count other than the bytes it passed as a failed write; with no callback it
// would print the body to stdout.
size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

void BM_BareLoopbackGet(benchmark::State& state) {
  GatewayProcess gateway;
  for (auto _ : state) {
    // A handle per iteration keeps libcurl from reusing the last connection, so connecting is
    // timed too.
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, "http://127.0.0.1:18792/health");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    benchmark::DoNotOptimize(curl_easy_perform(curl));
    curl_easy_cleanup(curl);
  }
}
BENCHMARK(BM_BareLoopbackGet)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
