#!/usr/bin/env bash
# Builds the launcher (release) and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh run
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)"
exec build/release/app/dizi-zizeruva "$@"
