#!/usr/bin/env bash
# Installs every Debian package that the build, the tools and the tests need,
# Wine's 32-bit part (Debian's i386 architecture) for the 32-bit programs where
# the machine can run it, and Debian's source of libdeflate, which the Windows
# builds compile with their own compilers and link statically.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config dpkg-dev
  zlib1g-dev libdeflate-dev libssl-dev libgtest-dev libgmock-dev libbenchmark-dev
  g++-mingw-w64-x86-64-win32 g++-mingw-w64-i686-win32
  binutils-mingw-w64-x86-64 binutils-mingw-w64-i686 libz-mingw-w64-dev
  wine wine64 xvfb xauth x11-utils
  clang libclang-rt-14-dev
  liblnk-utils zip unzip time imagemagick
  osslsigncode openssl
  libarchive-tools p7zip-full zstd
  nsis strace
)

# Where the Windows builds find libdeflate's source (CMake's QS_LIBDEFLATE_SOURCE).
libdeflate_src=${QS_LIBDEFLATE_SOURCE:-/usr/local/src/libdeflate}

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive

# Whether this machine runs 32-bit x86 Linux programs: a 93-byte one that only
# exits. Some virtual machines' kernels refuse them ("Exec format error"); there
# Wine's 32-bit part cannot run, and installing it would break the 64-bit part
# too (Debian's `wine` then starts every program through the 32-bit loader).
runs_32bit_programs() {
  local probe
  probe=$(mktemp)
  printf '\x7f\x45\x4c\x46\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00\x01\x00\x00\x00'\
'\x54\x80\x04\x08\x34\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00\x00\x00'\
'\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08\x00\x80\x04\x08\x5d\x00\x00\x00\x5d\x00\x00\x00'\
'\x05\x00\x00\x00\x00\x10\x00\x00\xb8\x01\x00\x00\x00\x31\xdb\xcd\x80' >"$probe"
  chmod +x "$probe"
  local ok=1
  "$probe" 2>/dev/null || ok=0
  rm -f "$probe"
  [ $ok = 1 ]
}

updated=0
if runs_32bit_programs; then
  packages+=(wine32:i386)
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    echo "adding the i386 architecture (Wine's 32-bit part)"
    $sudo dpkg --add-architecture i386
    $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
    updated=1
  fi
elif dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null | grep -q 'install ok installed'; then
  echo "this machine cannot run 32-bit programs: removing Wine's 32-bit part, which stops Wine altogether here"
  $sudo apt-get -o DPkg::Lock::Timeout=600 remove -y -qq wine32:i386 libwine:i386 >/dev/null
else
  echo "this machine cannot run 32-bit programs: Wine's 32-bit part is left out"
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  [ $updated -eq 1 ] || $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
  $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# libdeflate's Debian source package, for the suite this machine runs, from the
# archive its own package sources name. A source list, package lists and cache
# of its own leave the machine's apt configuration untouched.
if [ ! -f "$libdeflate_src/libdeflate.h" ]; then
  echo "fetching Debian's source of libdeflate into $libdeflate_src"
  . /etc/os-release
  uri=$(apt-get indextargets --format '$(REPO_URI)' 'Identifier: Packages' "Codename: $VERSION_CODENAME" \
          'Origin: Debian' | head -n 1)
  if [ -z "$uri" ]; then
    echo "no Debian archive for $VERSION_CODENAME among apt's package sources" >&2
    exit 1
  fi
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/lists/partial" "$work/cache/archives/partial"
  cat >"$work/source.sources" <<SOURCES
Types: deb-src
URIs: $uri
Suites: $VERSION_CODENAME
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  apt_src=(-o "Dir::Etc::SourceList=$work/source.sources" -o Dir::Etc::SourceParts=/dev/null
           -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/cache" -o APT::Sandbox::User=root)
  apt-get "${apt_src[@]}" update -qq
  (cd "$work" && apt-get "${apt_src[@]}" source --download-only -qq libdeflate >/dev/null)
  # apt checked the files against the archive's signed index; dpkg-source finds no key of its own.
  (cd "$work" && dpkg-source -x libdeflate_*.dsc tree >"$work/unpack.log" 2>&1) || { cat "$work/unpack.log" >&2; exit 1; }
  $sudo mkdir -p "$(dirname "$libdeflate_src")"
  $sudo rm -rf "$libdeflate_src"
  $sudo cp -r "$work/tree" "$libdeflate_src"
fi
