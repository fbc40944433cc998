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
# With QS_SET (an installation set's folder, see the README) and QS_SET_URL
# (where its packages will be published), the set is also packed for winget:
#   dist/winget/<SystemName>-x64.zip, -x86.zip         the set with that build's setup.exe
#   dist/winget/Quentaro.<SystemName>.installer.yaml   winget's installer manifest
#
#   scripts/release.sh
#   QS_SET=build/demo/set QS_SET_URL=https://example.com/sets scripts/release.sh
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

if [ -n "${QS_SET:-}" ]; then
  [ -f "$QS_SET/SYSARQ.DB" ] || { echo "QS_SET: no SYSARQ.DB in $QS_SET" >&2; exit 1; }
  [ -n "${QS_SET_URL:-}" ] || { echo "QS_SET_URL: where the set's packages will be published" >&2; exit 1; }
  system=$(build/linux-release/tools/sysarq/sysarq show "$QS_SET/SYSARQ.DB" | sed -n 's/^system name: *\[\(.*\)\]$/\1/p')
  [ -n "$system" ] || { echo "QS_SET: the record names no system" >&2; exit 1; }
  version=$(sed -n 's/^#define QS_VERSION "\(.*\)"$/\1/p' build/linux-release/generated/qs_version.h)
  mkdir -p dist/winget
  for preset in win64 win32; do
    arch=x64
    [ "$preset" = win32 ] && arch=x86
    pack=$(mktemp -d)
    cp -r "$QS_SET"/. "$pack/"
    cp "dist/$preset/setup.exe" "$pack/setup.exe"
    # A signed setup.exe installs only a set signed with its certificate.
    [ $signing = 0 ] || bash scripts/sign.sh "$pack" >/dev/null
    # The same bytes for the same set: names sorted, one date, no extra fields.
    find "$pack" -exec touch -h -d '1980-01-01 00:00:00' {} +
    zipfile=$PWD/dist/winget/$system-$arch.zip
    (cd "$pack" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | TZ=UTC zip -q -X -D "$zipfile" -@)
    rm -rf "$pack"
  done
  sha() { sha256sum "$1" | cut -d' ' -f1 | tr a-f A-F; }
  # winget's installer manifest: the set in a zip, setup.exe inside it. The
  # product code is the name of the Uninstall key, by which winget finds the
  # installed system; the target is fixed, so winget's --location is refused.
  cat >"dist/winget/Quentaro.$system.installer.yaml" <<EOF
# winget installer manifest of the installation set of $system (scripts/release.sh)
PackageIdentifier: Quentaro.$system
PackageVersion: $version
InstallerType: zip
NestedInstallerType: exe
NestedInstallerFiles:
  - RelativeFilePath: setup.exe
Scope: machine
ElevationRequirement: elevatesSelf
InstallModes:
  - interactive
  - silent
  - silentWithProgress
InstallerSwitches:
  Silent: /VERYSILENT /SUPPRESSMSGBOXES
  SilentWithProgress: /SILENT /SUPPRESSMSGBOXES
  Log: /LOG="<LOGPATH>"
  Upgrade: /REINSTALL
UpgradeBehavior: install
UnsupportedArguments:
  - location
ExpectedReturnCodes:
  - InstallerReturnCode: 1
    ReturnResponse: invalidParameter
  - InstallerReturnCode: 2
    ReturnResponse: alreadyInstalled
  - InstallerReturnCode: 3
    ReturnResponse: contactSupport
  - InstallerReturnCode: 4
    ReturnResponse: contactSupport
  - InstallerReturnCode: 5
    ReturnResponse: cancelledByUser
  - InstallerReturnCode: 6
    ReturnResponse: installInProgress
ProductCode: Quentaro $system
Installers:
  - Architecture: x64
    InstallerUrl: $QS_SET_URL/$system-x64.zip
    InstallerSha256: $(sha "dist/winget/$system-x64.zip")
  - Architecture: x86
    InstallerUrl: $QS_SET_URL/$system-x86.zip
    InstallerSha256: $(sha "dist/winget/$system-x86.zip")
ManifestType: installer
ManifestVersion: 1.6.0
EOF
  echo "winget: dist/winget/Quentaro.$system.installer.yaml"
fi

(cd dist && find . -type f ! -name SHA256SUMS | sed 's|^\./||' | LC_ALL=C sort | xargs sha256sum >SHA256SUMS)
cat dist/SHA256SUMS
