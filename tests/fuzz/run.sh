#!/bin/sh
# Fuzzes the bridge and the dispatcher for SECONDS in all: the first half with nothing on the
# gateway's port (every probe is refused), the second with the fake gateway answering there, so
# both sides of every command's probe are reached. Where it can, it runs in a network namespace
# of its own, so that whatever else listens on 127.0.0.1:18792 on this machine changes nothing.
# New corpus entries go to BUILD_DIR/fuzz-corpus; a crash leaves its input in BUILD_DIR.
#
#   tests/fuzz/run.sh BUILD_DIR SECONDS        (BUILD_DIR from the fuzz preset: build/fuzz)
set -eu
build=$(cd "$1" && pwd)
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)

if [ -z "${KOVA_FUZZ_NAMESPACE:-}" ] && command -v ip >/dev/null &&
   unshare --net --map-root-user true 2>/dev/null; then
  KOVA_FUZZ_NAMESPACE=1 exec unshare --net --map-root-user "$0" "$@"
fi
[ -n "${KOVA_FUZZ_NAMESPACE:-}" ] && ip link set lo up

mkdir -p "$build/fuzz-corpus"
half=$((seconds / 2))
# libFuzzer's own log (thousands of coverage lines) goes to a file; the run prints a summary, or
# the log's end when the fuzzer failed.
fuzz() {
  log="$build/fuzz-$1.log"
  if "$build/tests/kova_bridge_fuzzer" -max_total_time="$half" -dict="$here/bridge.dict" \
       -artifact_prefix="$build/" -print_final_stats=1 "$build/fuzz-corpus" "$here/corpus" \
       >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    cover=$(grep -o 'cov: [0-9]* ft: [0-9]* corp: [0-9]*' "$log" | tail -n 1)
    rss=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log")
    echo "   ${runs:-?} executions, no failure; ${cover:-no coverage line}; peak RSS ${rss:-?} MB"
  else
    echo "   the fuzzer failed; the end of $log:" >&2
    tail -n 60 "$log" >&2
    exit 1
  fi
}

echo "== fuzzing for ${half} s with nothing on the gateway's port"
fuzz refused

echo "== fuzzing for ${half} s with the fake gateway answering"
ready="$build/fuzz-gateway-ready"
rm -f "$ready"
"$build/tests/fake_gateway" --ready-file "$ready" &
gateway=$!
trap 'kill $gateway 2>/dev/null || true' EXIT
i=0
while [ ! -e "$ready" ]; do
  i=$((i + 1))
  [ $i -lt 500 ] || { echo "the fake gateway did not start" >&2; exit 1; }
  sleep 0.01
done
fuzz answering
