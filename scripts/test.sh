#!/usr/bin/env bash
# Builds everything and runs every test. Needs no display: the window tests (CTest label
# "window") each start a private Xvfb and drive the real window from outside.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test

jobs=$(nproc)
cmake --preset dev
cmake --build --preset dev -j"$jobs"
ctest --preset dev -j"$jobs"

# The page in a real browser (Debian's Chromium, headless), with a fake host bridge.
npm ci --no-audit --no-fund
npm test
