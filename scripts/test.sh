#!/usr/bin/env bash
# Builds everything and runs every test: the native build's unit tests, then
# the Windows cross builds' tests and scenarios under Wine (the x86_64 build in
# a 64-bit prefix, the i686 build in a 32-bit one, as on a 32-bit Windows, where
# the machine runs Wine's 32-bit part),
# after checking that the shipped programs build reproducibly. CTest's
# summaries close the output.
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

# Two builds of one commit from two folders give the same programs.
bash scripts/reproducible.sh win64 win32 || status=1

ctest --preset linux-debug -j "$jobs" || status=1

# The two Windows builds' tests run side by side: each build has a Wine
# prefix, a display and work folders of its own, and under Wine a test mostly
# waits. Within one build they run one at a time: its scenarios share one
# prefix and one display. The 32-bit build's output follows the 64-bit one's.
win32_log=$(mktemp "${TMPDIR:-/tmp}/qs-win32-tests.XXXXXX")
trap 'rm -f "$win32_log"' EXIT
if dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null | grep -q 'install ok installed'; then
  ctest --preset win32 >"$win32_log" 2>&1 &
else
  # scripts/install-deps.sh leaves Wine's 32-bit part out where the machine
  # cannot run 32-bit programs: the 32-bit build's checks that need no Wine.
  {
    echo "Wine's 32-bit part is not installed (this machine cannot run 32-bit programs):"
    echo "the 32-bit build's tests under Wine are skipped"
    ctest --preset win32 -E '^wine\.'
  } >"$win32_log" 2>&1 &
fi
win32_tests=$!
ctest --preset win64 || status=1
wait "$win32_tests" || status=1
cat "$win32_log"
exit $status
