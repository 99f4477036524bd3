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
fuzz() {
  "$build/tests/kova_bridge_fuzzer" -max_total_time="$half" -dict="$here/bridge.dict" \
    -artifact_prefix="$build/" -print_final_stats=1 "$build/fuzz-corpus" "$here/corpus"
}

echo "== fuzzing for ${half} s with nothing on the gateway's port"
fuzz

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
fuzz
