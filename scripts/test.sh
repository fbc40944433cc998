#!/usr/bin/env bash
# Builds everything and runs every test: the native build's unit tests, then the
# Windows cross build's tests and scenarios under Wine, and checks that the
# 32-bit Windows build links.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
status=0

cmake --preset linux-debug >/dev/null
cmake --build --preset linux-debug -j "$jobs"

cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$jobs"

cmake --preset win64 >/dev/null
cmake --build --preset win64 -j "$jobs"

ctest --preset linux-debug -j "$jobs" || status=1
# The Wine tests share one prefix and one display; they run one at a time.
ctest --preset win64 || status=1
exit $status
