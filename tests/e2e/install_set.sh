# Helpers of the installation scenarios, sourced by their NAME.sh hooks (after
# run_scenario.sh has made $SET with the standard record). Not a scenario.
#
#   make_install_set [--volume-size=BYTES] [--no-help] [--no-fbintl]
#       fills $SET: DEMO.BCK (with its volumes .002... when a size is given)
#       holding DEMO.exe, DEMO.hlp, Ordem.exe and a data file; fire2.BCK holding
#       fbintl.dll, fbintl.conf and fbclient.dll; config.exe, campos.txt and
#       setup.exe. The archived files stay in $PAYLOAD for the checks, dated at
#       an odd second.
#   three_disks [--no-help] [--no-fbintl]
#       make_install_set with the volume size that puts the system's archive
#       on three disks (the stand-ins' sizes differ between builds); the size
#       is left in $DISK_SIZE
#   start_progman_recorder LOG   serves "Progman" in place of Wine's explorer
#                                (run_scenario.sh stops it at the end)
#   stop_progman_recorder LOG
#   damage_archive FILE          flips a byte inside the last entry's data and
#                                removes the checksum list beside it, so that
#                                only the restore finds the damage
#   make_previous_installation   an installed DEMO in the target: files dated
#                                a year back, a sub-folder of the customer's
#                                data, intl, the log it left, its list of
#                                installed files; a copy of it in
#                                $work/previous for same_tree
#   make_large_reinstallation    make_install_set with a 60 MB entry (the
#                                restore takes a while) and
#                                make_previous_installation with 1500 more
#                                files it wrote (setting aside and putting
#                                back take a while); $old is the target
#   write_installed_list DIR FILE...  DIR/Desinstalar.lst naming FILEs
#                                (relative to DIR) as they are now, as an
#                                installation lists what it wrote
#   same_tree DIR COPY           (checks) every file of COPY in DIR with the
#                                same bytes and date, and nothing more
#   hold_file PATH               another program keeps PATH open (others may
#                                only read it) until release_file PATH
#   release_file PATH
#   set_drive_d_type TYPE        drive D: is of TYPE (floppy, cdrom) as Wine
#                                reports it; "" gives back the type Wine finds
#                                itself (Wine reads it when it starts: its
#                                processes are ended)
#   open_program EXE MODE        runs EXE (in the target: a copy of the stand-in
#                                with a window, titled "Sistema de
#                                Demonstracao") until the installation closes
#                                it (MODE: close, session, stay) or
#                                close_program; $OPEN_MARKER is there while it runs
#   close_program
#   open_previous_installation MODE  make_previous_installation with the
#                                stand-in with a window as its DEMO.exe (in the
#                                copy too), started with open_program
#   prefix_pids PATTERN          the processes of this prefix (not another
#                                Wine's on the machine) whose command line
#                                matches PATTERN
#   setup_pids                   those of silent setup.exe runs
#   make_certificate NAME        a signing certificate made here, with its key
#                                and the key's password ($work/NAME.*), its
#                                subject "CN=Quentaro Setup test NAME"
#   sign_set NAME                the built setup.exe into the set, then the
#                                set signed as a vendor does (scripts/sign.sh
#                                FOLDER) with certificate NAME; sets SETUP_PLACED
#   sign_files NAME FILE...      scripts/sign.sh FILE... with certificate NAME
#   record_company FILE          (checks) the record's company name as stored
#   fail TEXT                    (checks) prints TEXT and fails the scenario

PAYLOAD=$work/payload
STANDINS=$build/tests/e2e
# Where Wine keeps the user's start menu and desktop.
WINE_USER=$(ls "$WINEPREFIX/drive_c/users" | grep -vx Public | head -n 1)
START_MENU="$WINEPREFIX/drive_c/users/$WINE_USER/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
DESKTOP="$WINEPREFIX/drive_c/users/$WINE_USER/Desktop"
export PAYLOAD STANDINS START_MENU DESKTOP
# Where the installation leaves the uninstaller and its list: Quentaro\DEMO
# in the Program Files folder of setup.exe's architecture; QS_UNINSTALLER is
# the uninstaller's Windows path, for the driver.
if [ "${WINEARCH:-win64}" = win64 ] && ! x86_64-w64-mingw32-objdump -f "$build/win32/setup.exe" | grep -q 'x86-64'; then
  program_files='Program Files (x86)'
else
  program_files='Program Files'
fi
UNINSTALL_DIR="$WINEPREFIX/drive_c/$program_files/Quentaro/DEMO"
QS_UNINSTALLER="C:\\$program_files\\Quentaro\\DEMO\\Desinstalar.exe"
export QS_UNINSTALLER

fail() {
  echo "FAILED: $*"
  exit 1
}

prefix_pids() {  # prefix_pids PATTERN
  local pid
  for pid in $(pgrep -f "$1"); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && echo "$pid"
  done
  return 0
}
setup_pids() { prefix_pids 'setup\.exe /VERYSILENT'; }

# The newest log of the user's temporary folder whose name matches PATTERN
# ("Setup DEMO *.log"). By time, not by name: two runs in the same second
# give "... 10.20.30.log" and "... 10.20.30 (2).log".
newest_log() {
  find "$WINEPREFIX/drive_c/users/$WINE_USER" -name "$1" -printf '%T@ %p\n' 2>/dev/null | sort -n | tail -n 1 |
    cut -d' ' -f2-
}

# Wine's mount manager reads the drives' types (HKLM\Software\Wine\Drives)
# when Wine starts.
set_drive_d_type() {  # set_drive_d_type floppy|cdrom|""
  if [ -n "$1" ]; then
    "$QS_WINE_LOADER" reg add 'HKLM\Software\Wine\Drives' /v d: /d "$1" /f >>"$work/prepare.log" 2>&1 </dev/null
  else
    "$QS_WINE_LOADER" reg delete 'HKLM\Software\Wine\Drives' /v d: /f >>"$work/prepare.log" 2>&1 </dev/null
  fi
  timeout -k 5 20 wineserver -k >/dev/null 2>&1
  timeout -k 5 20 wineserver -w >/dev/null 2>&1
  # One persistent server again, as the prefix was made: one that exits
  # between two short programs races with the next ("Connection reset by peer").
  timeout -k 5 20 wineserver -p >/dev/null 2>&1 </dev/null
}

bck_create() {  # bck_create ARCHIVE [--options] FILE...
  local archive=$1 a
  shift
  local args=()
  for a in "$@"; do
    case $a in
      --*) args+=("$a") ;;
      *) args+=("$(winpath "$a")") ;;
    esac
  done
  "$QS_WINE_LOADER" "$build/tools/bck/bck.exe" create "$(winpath "$archive")" "${args[@]}" >>"$work/prepare.log" 2>&1 </dev/null
}

# Bytes that are the same in every run and do not compress away.
pattern() {  # pattern SEED BYTES
  awk -v seed="$1" -v n="$2" 'BEGIN { srand(seed); for (i = 0; i < n; i++) printf "%c", 32 + int(rand() * 95) }'
}

make_install_set() {
  local volume="" help=1 fbintl=1 o
  for o in "$@"; do
    case $o in
      --volume-size=*) volume=$o ;;
      --no-help) help=0 ;;
      --no-fbintl) fbintl=0 ;;
    esac
  done
  rm -rf "$PAYLOAD"
  mkdir -p "$PAYLOAD/system" "$PAYLOAD/engine"
  cp "$STANDINS/standin.exe" "$PAYLOAD/system/DEMO.exe"
  cp "$STANDINS/Ordem.exe" "$PAYLOAD/system/Ordem.exe"
  pattern 1 40000 >"$PAYLOAD/system/dados.dat"
  [ $help = 0 ] || printf 'Ajuda do sistema\r\n' >"$PAYLOAD/system/DEMO.hlp"
  if [ $fbintl = 1 ]; then
    pattern 2 3000 >"$PAYLOAD/engine/fbintl.dll"
    printf '<intl_module fbintl>\r\n' >"$PAYLOAD/engine/fbintl.conf"
  fi
  pattern 3 2000 >"$PAYLOAD/engine/fbclient.dll"
  touch -d '2021-06-15 10:20:31' "$PAYLOAD"/system/* "$PAYLOAD"/engine/*

  cp "$STANDINS/standin.exe" "$SET/config.exe"
  cp "$STANDINS/standin.exe" "$SET/setup.exe"
  printf 'CODIGO\r\nNOME\r\n' >"$SET/campos.txt"
  bck_create "$SET/DEMO.BCK" --coding=ec2 ${volume:+"$volume"} "$PAYLOAD"/system/*
  bck_create "$SET/fire2.BCK" --coding=ecs "$PAYLOAD"/engine/*

  # What earlier scenarios left in the shared prefix.
  rm -rf "$START_MENU/Quentaro Ltda" "$WINEPREFIX/drive_c/campos.txt"
  rm -f "$DESKTOP"/*.lnk
}

three_disks() {
  make_install_set "$@"
  DISK_SIZE=$(( $(stat -c %s "$SET/DEMO.BCK") * 2 / 5 ))
  make_install_set --volume-size=$DISK_SIZE "$@"
  [ -f "$SET/DEMO.003" ] && [ ! -f "$SET/DEMO.004" ] || { echo "the set does not span three disks"; exit 1; }
}

start_progman_recorder() {  # start_progman_recorder LOG
  PROGMAN_LOG=$1
  rm -f "$1" "$1.stop"
  "$QS_WINE_LOADER" "$STANDINS/progman_recorder.exe" "$(winpath "$1")" 120 >>"$work/prepare.log" 2>&1 </dev/null &
  PROGMAN_PID=$!
  local i
  for i in $(seq 1 100); do
    [ -e "$1" ] && return 0
    sleep 0.1
  done
  echo "the Progman recorder did not start" >&2
  return 1
}

stop_progman_recorder() {  # stop_progman_recorder LOG
  : >"$1.stop"
  local i
  for i in $(seq 1 50); do
    kill -0 "$PROGMAN_PID" 2>/dev/null || return 0
    sleep 0.1
  done
  kill "$PROGMAN_PID" 2>/dev/null
}

hold_file() {  # hold_file PATH
  rm -f "$1.held" "$1.stop"
  "$QS_WINE_LOADER" "$STANDINS/hold_file.exe" "$(winpath "$1")" 60 >>"$work/prepare.log" 2>&1 </dev/null &
  local i
  for i in $(seq 1 100); do
    [ -e "$1.held" ] && return 0
    sleep 0.1
  done
  echo "hold_file did not open $1" >&2
  return 1
}

release_file() {  # release_file PATH
  : >"$1.stop"
  local i
  for i in $(seq 1 50); do
    [ -e "$1.held" ] || return 0
    sleep 0.1
  done
}

open_program() {  # open_program EXE MODE
  OPEN_MARKER=$work/open_program.marker
  rm -f "$OPEN_MARKER" "$OPEN_MARKER.stop"
  local exe=${1#"$WINEPREFIX/drive_c/"}
  "$QS_WINE_LOADER" "C:\\${exe//\//\\}" "$(winpath "$OPEN_MARKER")" 80 "$2" "Sistema de Demonstracao" \
    >>"$work/prepare.log" 2>&1 </dev/null &
  local i
  for i in $(seq 1 150); do
    [ -e "$OPEN_MARKER" ] && return 0
    sleep 0.1
  done
  echo "the program with a window did not start" >&2
  return 1
}

close_program() {
  : >"$OPEN_MARKER.stop"
  local i
  for i in $(seq 1 50); do
    [ -e "$OPEN_MARKER" ] || return 0
    sleep 0.1
  done
}

open_previous_installation() {  # open_previous_installation MODE
  make_previous_installation
  local d
  for d in "$WINEPREFIX/drive_c/Quentaro/DEMO" "$work/previous"; do
    cp "$STANDINS/open_window.exe" "$d/DEMO.exe"
    touch -d '2025-03-10 09:15:42' "$d/DEMO.exe"
  done
  open_program "$WINEPREFIX/drive_c/Quentaro/DEMO/DEMO.exe" "$1"
}

make_certificate() {  # make_certificate NAME
  printf 'pw-%s-%s' "$1" "$RANDOM" >"$work/$1.pass"
  openssl req -x509 -newkey rsa:2048 -sha256 -days 2 -subj "/CN=Quentaro Setup test $1" \
    -addext extendedKeyUsage=codeSigning -keyout "$work/$1.key" -out "$work/$1.pem" \
    -passout "file:$work/$1.pass" >>"$work/prepare.log" 2>&1
}

sign_files() {  # sign_files NAME FILE...
  local name=$1
  shift
  QS_SIGN_CERT="$work/$name.pem" QS_SIGN_KEY="$work/$name.key" QS_SIGN_PASSWORD="$(cat "$work/$name.pass")" \
    bash "$here/../../scripts/sign.sh" "$@" >>"$work/prepare.log" 2>&1
}

sign_set() {  # sign_set NAME
  cp "$build/win32/setup.exe" "$SET/setup.exe"
  SETUP_PLACED=1
  sign_files "$1" "$SET"
}

damage_archive() {  # damage_archive FILE
  local size
  size=$(stat -c %s "$1")
  printf '\x55' | dd of="$1" bs=1 seek=$((size - 100)) conv=notrunc status=none
  rm -f "${1%.*}.SUM"
}

make_previous_installation() {
  local old=$WINEPREFIX/drive_c/Quentaro/DEMO
  mkdir -p "$old/dados" "$old/intl"
  make_record "$old" DEMO --company "Loja Antiga Ltda" --serial 99999999999
  printf 'old program' >"$old/DEMO.exe"
  printf 'old library' >"$old/antigo.dll"
  printf 'old config' >"$old/config.exe"
  printf 'old intl' >"$old/intl/fbintl.dll"
  printf 'customer data' >"$old/dados/cadastro.dat"
  printf '\xef\xbb\xbf2025-03-10 09:15:40 Resultado: a instala\xc3\xa7\xc3\xa3o foi conclu\xc3\xadda\r\n' \
    >"$old/Setup DEMO 2025-03-10 09.15.40.log"
  find "$old" -type f -exec touch -d '2025-03-10 09:15:42' {} +
  write_installed_list "$old" DEMO.exe antigo.dll config.exe intl/fbintl.dll SYSARQ.DB \
    "Setup DEMO 2025-03-10 09.15.40.log"
  touch -d '2025-03-10 09:15:42' "$old/Desinstalar.lst"
  rm -rf "$work/previous"
  cp -a "$old" "$work/previous"
}

make_large_reinstallation() {
  make_install_set
  # Stored: the archive is made quickly.
  head -c 60000000 /dev/urandom >"$PAYLOAD/system/grande.dat"
  touch -d '2021-06-15 10:20:31' "$PAYLOAD/system/grande.dat"
  bck_create "$SET/DEMO.BCK" --coding=stored "$PAYLOAD"/system/*
  make_previous_installation
  old=$WINEPREFIX/drive_c/Quentaro/DEMO
  local i
  for i in $(seq 1500); do printf 'dado %d' "$i" >"$old/dado$i.dat"; done
  touch -d '2025-03-10 09:15:42' "$old"/dado*.dat
  (cd "$old" && write_installed_list "$old" DEMO.exe antigo.dll config.exe intl/fbintl.dll SYSARQ.DB dado*.dat)
  touch -d '2025-03-10 09:15:42' "$old/Desinstalar.lst"
  rm -rf "$work/previous" && cp -a "$old" "$work/previous"
}

write_installed_list() {  # write_installed_list DIR FILE...
  local dir=$1 f
  shift
  {
    printf 'Quentaro Setup: arquivos instalados 1\r\n'
    # The date as the installation saw it: local time, at MS-DOS resolution.
    for f in "$@"; do
      printf '%s\t%s\t%s\r\n' "$(stat -c %s "$dir/$f")" "$(date -d @$(($(mtime "$dir/$f") / 2 * 2)) '+%F %T')" "${f//\//\\}"
    done
  } >"$dir/Desinstalar.lst"
}

same_tree() {  # same_tree DIR COPY
  local f
  (cd "$2" && find . -type f) | sort >"$work/tree.want"
  (cd "$1" && find . -type f) | sort >"$work/tree.got"
  diff "$work/tree.want" "$work/tree.got" || fail "$1 holds other files than $2"
  while read -r f; do
    cmp -s "$2/$f" "$1/$f" || fail "$1/$f differs"
    [ "$(mtime "$2/$f")" -eq "$(mtime "$1/$f")" ] || fail "$1/$f is dated $(mtime "$1/$f"), was $(mtime "$2/$f")"
  done <"$work/tree.want"
  # No folder of the installation's own left behind.
  [ -z "$(find "$1" -maxdepth 1 -name '~instalacao*')" ] || fail "a set-aside folder was left in $1"
}

# The file's last-write time, in seconds.
mtime() { stat -c %Y "$1"; }
# Contents and date of an installed file against the archived one: same
# bytes, the date at MS-DOS resolution (an odd second becomes the even one below).
same_file() {  # same_file ARCHIVED INSTALLED
  cmp -s "$1" "$2" || fail "$2 differs from $1"
  local want=$(($(mtime "$1") / 2 * 2))
  [ "$(mtime "$2")" -eq "$want" ] || fail "$2 dated $(mtime "$2"), expected $want"
}
# The company name (columns 26-65 of the unscrambled record, blanks on the
# right dropped) exactly as stored: Windows-1252 bytes.
record_company() {  # record_company FILE
  "$QS_WINE_LOADER" "$build/tools/sysarq/sysarq.exe" unscramble <"$1" 2>/dev/null | head -c 65 | tail -c 40 |
    LC_ALL=C sed 's/ *$//'
}
# A field of `sysarq show`, as its bytes (accents in the console's code page).
record_field() {  # record_field FILE "company name"
  "$QS_WINE_LOADER" "$build/tools/sysarq/sysarq.exe" show "$(winpath "$1")" </dev/null 2>/dev/null | tr -d '\r' |
    LC_ALL=C sed -n "s/^$2: *\[\(.*\)\]\$/\1/p"
}
