#!/usr/bin/env bash
# Runs Windows programs of the cross build under Wine, in a prefix and on an
# X display of the test run's own. HOME points into the prefix and Wine's menu
# builder is off, so a run leaves nothing in the user's home or desktop; `kill`
# stops the prefix's wineserver and the display, so nothing stays running.
# Every wait has a time limit, so a hung Wine fails a test instead of holding
# the run.
#
#   wine.sh init PREFIX [ARCH] make a fresh prefix (removes an old one) and start
#                              an Xvfb on a free display number (with
#                              QS_KEEP_DISPLAY=1 the caller's $DISPLAY is used);
#                              ARCH win64 (the default: runs 64- and 32-bit
#                              programs) or win32 (32-bit only, as a 32-bit
#                              Windows); the other commands use the prefix's
#   wine.sh run PREFIX EXE ... run EXE with its arguments on that display; its
#                              output is captured in a file (wineserver keeps
#                              pipes open). After QS_WINE_TIMEOUT seconds
#                              (default 280, below CTest's limit) it is stopped,
#                              with every other process of the prefix
#   wine.sh env PREFIX         print the environment (export lines) of the prefix,
#                              QS_WINE_LOADER among them: the Wine loader of the
#                              prefix's architecture, which every caller runs
#                              programs and Wine's own tools through
#   wine.sh kill PREFIX        stop the prefix's wineserver, its processes and Xvfb
set -u
cmd=$1 prefix=$2
shift 2
export WINEPREFIX=$prefix
export HOME=$prefix/home
export XDG_CONFIG_HOME=$prefix/home/.config XDG_DATA_HOME=$prefix/home/.local/share
export XDG_CACHE_HOME=$prefix/home/.cache
export WINEDEBUG=${WINEDEBUG:--all}
# Wine turns Windows file names into host names through the host's locale: one
# that the host lacks makes accented names fail. C.UTF-8 is on every machine.
export LC_ALL=C.UTF-8
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
state=$prefix.x11   # display number and Xvfb's process id
arch_file=$prefix.arch  # the prefix's architecture, written by init
if [ "$cmd" = init ]; then
  arch=${1:-win64}
  case $arch in
    win64 | win32) ;;
    *) echo "wine.sh: unknown architecture $arch (win64 or win32)" >&2; exit 2 ;;
  esac
else
  arch=$(cat "$arch_file" 2>/dev/null || echo win64)
fi
export WINEARCH=$arch

# The loader of the prefix's architecture. Where Wine's 32-bit part is
# installed, Debian's `wine` is the 32-bit loader: Wine's own tools started
# through it (reg, uninstaller) are 32-bit programs, which in a 64-bit prefix
# see the registry's 32-bit view and miss what a 64-bit program wrote. Where
# it is not, `wine` is the 64-bit loader and there is no 32-bit one.
if [ "$arch" = win64 ] && [ -x /usr/lib/wine/wine64 ]; then
  QS_WINE_LOADER=/usr/lib/wine/wine64
elif [ "$arch" = win32 ] && [ -x /usr/lib/wine/wine ]; then
  QS_WINE_LOADER=/usr/lib/wine/wine
else
  QS_WINE_LOADER=$(command -v wine || echo wine)
fi
export QS_WINE_LOADER

limited() {  # limited SECONDS COMMAND...: the command, stopped when it overruns
  local secs=$1
  shift
  timeout -k 5 "$secs" "$@"
}

# Stops every process of the prefix and waits until the wineserver is gone.
stop_wine() {
  limited 20 wineserver -k >/dev/null 2>&1
  limited 20 wineserver -w >/dev/null 2>&1
  return 0
}

start_display() {
  local fifo
  fifo=$(mktemp -u "${TMPDIR:-/tmp}/qs-xvfb.XXXXXX")
  mkfifo "$fifo"
  # -displayfd picks a free display number and writes it once the server is up.
  setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" </dev/null >"$prefix.xvfb.log" 2>&1 &
  local pid=$!
  local display
  read -r -t 20 display <"$fifo"
  rm -f "$fifo"
  if [ -z "$display" ]; then
    kill "$pid" 2>/dev/null
    echo "Xvfb did not start (see $prefix.xvfb.log)" >&2
    return 1
  fi
  echo "$display $pid" >"$state"
}

stop_display() {
  [ -f "$state" ] || return 0
  local display pid
  read -r display pid <"$state"
  kill "$pid" 2>/dev/null
  rm -f "$state"
}

use_display() {
  if [ -f "$state" ]; then
    local display pid
    read -r display pid <"$state"
    export DISPLAY=":$display"
  elif [ "${QS_KEEP_DISPLAY:-0}" != 1 ]; then
    unset DISPLAY
  fi
}

case $cmd in
  init)
    use_display
    # An earlier run's wineserver must be gone before its prefix is replaced.
    stop_wine
    stop_display
    rm -rf "$prefix"
    mkdir -p "$prefix/home"
    echo "$arch" >"$arch_file"
    if [ "${QS_KEEP_DISPLAY:-0}" != 1 ] || [ -z "${DISPLAY:-}" ]; then
      start_display || exit 1
    fi
    use_display
    limited 180 "$QS_WINE_LOADER" wineboot.exe --init >"$prefix.boot.log" 2>&1 </dev/null
    # Wine draws the windows' frames and captions itself (there is no window
    # manager on the display), so that pictures show titles and close boxes.
    limited 60 "$QS_WINE_LOADER" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >>"$prefix.boot.log" 2>&1 \
      </dev/null
    if ! limited 60 wineserver -w || ! [ -d "$prefix/drive_c/windows" ]; then
      echo "the prefix was not made (see $prefix.boot.log)" >&2
      stop_wine
      stop_display
      exit 1
    fi
    # One wineserver for the whole run: a server that exits between two short
    # programs races with the next one starting ("Connection reset by peer").
    limited 20 wineserver -p >/dev/null 2>&1 </dev/null
    ;;
  run)
    use_display
    out=$(mktemp "${TMPDIR:-/tmp}/wine-out.XXXXXX")
    limited "${QS_WINE_TIMEOUT:-280}" "$QS_WINE_LOADER" "$@" >"$out" 2>&1 </dev/null
    rc=$?
    cat "$out"
    rm -f "$out"
    if [ $rc -eq 124 ] || [ $rc -eq 137 ]; then
      echo "stopped after ${QS_WINE_TIMEOUT:-280} s: $*" >&2
      # Whatever the program started must not run on into the next test.
      stop_wine
    fi
    exit $rc
    ;;
  env)
    use_display
    for v in WINEPREFIX HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME WINEDEBUG WINEDLLOVERRIDES WINEARCH DISPLAY \
      QS_WINE_LOADER LC_ALL; do
      [ -n "${!v:-}" ] && printf 'export %s=%q\n' "$v" "${!v}"
    done
    ;;
  kill)
    use_display
    stop_wine
    stop_display
    exit 0
    ;;
  *)
    echo "usage: wine.sh init|run|env|kill PREFIX ..." >&2
    exit 2
    ;;
esac
