#!/usr/bin/env bash
# Builds everything and runs every test. Needs no display: window tests run under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test

jobs=$(nproc)
cmake --preset dev
cmake --build --preset dev -j"$jobs"
ctest --preset dev -j"$jobs"
