#!/usr/bin/env bash
# Builds what the vendor ships into dist/ (emptied first):
#   dist/win64/  setup.exe bck.exe sysarq.exe   Windows x86_64
#   dist/win32/  setup.exe bck.exe sysarq.exe   Windows i686
#   dist/linux-x86_64/  bck sysarq              the tools for Linux (this machine's kind)
#   dist/SHA256SUMS                             sha256sum -c reads it
# Release builds (presets win64, win32, linux-release). When QS_SIGN_CERT and
# QS_SIGN_KEY are set, the Windows programs are signed before the sums are
# taken (see scripts/sign.sh for the settings; nothing secret is printed).
# The uninstaller that an installation leaves is a copy of setup.exe, so it
# is signed as well.
#
#   scripts/release.sh
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
signing=0
if [ -n "${QS_SIGN_CERT:-}" ] || [ -n "${QS_SIGN_KEY:-}" ]; then signing=1; fi
programs=(setup bck sysarq)
for preset in win64 win32; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs" --target "${programs[@]}"
done
cmake --preset linux-release >/dev/null
cmake --build --preset linux-release -j "$jobs" --target bck sysarq

rm -rf dist
mkdir -p dist/win64 dist/win32 "dist/linux-$(uname -m)"
for preset in win64 win32; do
  cp "build/$preset/win32/setup.exe" "build/$preset/tools/bck/bck.exe" "build/$preset/tools/sysarq/sysarq.exe" \
    "dist/$preset/"
done
cp build/linux-release/tools/bck/bck build/linux-release/tools/sysarq/sysarq "dist/linux-$(uname -m)/"
strip "dist/linux-$(uname -m)"/*

if [ $signing = 1 ]; then
  bash scripts/sign.sh dist/win64/setup.exe dist/win64/bck.exe dist/win64/sysarq.exe \
    dist/win32/setup.exe dist/win32/bck.exe dist/win32/sysarq.exe
else
  echo "not signed (QS_SIGN_CERT and QS_SIGN_KEY are not set)"
fi

(cd dist && find . -type f ! -name SHA256SUMS | sed 's|^\./||' | LC_ALL=C sort | xargs sha256sum >SHA256SUMS)
cat dist/SHA256SUMS
