#!/usr/bin/env bash
# Command-line tests of bck: archives made and restored by the tool itself in
# every coding and over several volumes (files compared byte for byte, dates
# to the 2-second step of the archive), the list format, the exit status for
# bad usage (2), an archive that cannot be read (3), a missing volume (4),
# damage (1), an entry that cannot be written (5) or whose name is refused (6);
# hostile inputs: damaged block lengths, links in the destination, create's
# outputs over its inputs, names outside Windows-1252, wrong volumes caught by
# the checksum list, the list's signature.
#
#   bck_cli_test.sh WORKDIR BCK                  native
#   bck_cli_test.sh WORKDIR BCK.exe WINE_SH PFX  the Windows build, under Wine
set -u
work=$1 bck=$(realpath "$2") wine_sh=${3:-} prefix=${4:-}
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
fails=0

# A path as the tool under test spells it.
p() {
  if [ -n "$wine_sh" ]; then
    local abs=$PWD/$1
    printf 'Z:%s' "${abs//\//\\}"
  else
    printf '%s' "$1"
  fi
}

# Every run is time-limited: a hang is a failure, not a stuck test.
run() {
  if [ -n "$wine_sh" ]; then
    out=$(QS_WINE_TIMEOUT=60 "$wine_sh" run "$prefix" "$bck" "$@" 2>&1)
  else
    out=$(timeout -k 5 60 "$bck" "$@" 2>&1 </dev/null)
  fi
  rc=$?
}

fail() {
  echo "FAIL $1"
  printf '%s\n' "$out" | sed 's/^/    /'
  fails=$((fails + 1))
}

# flip FILE OFFSET: changes the byte at OFFSET to its complement, so that it
# differs whatever it was (a date's byte follows the clock).
flip() {
  local byte
  byte=$(od -An -tu1 -j "$2" -N1 "$1" | tr -d ' ')
  printf "\\$(printf '%03o' $((255 - byte)))" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

# expect NAME STATUS TEXT ARGS...: bck ARGS ends with STATUS and says TEXT.
expect() {
  local name=$1 want=$2 text=$3
  shift 3
  run "$@"
  if [ "$rc" != "$want" ]; then
    fail "$name: exit $rc, expected $want"
  elif ! grep -qF -- "$text" <<<"$out"; then
    fail "$name: output lacks '$text'"
  else
    echo "ok   $name"
  fi
}

full=""
accented="sub/a$(printf '\xc3\xa7\xc3\xa3')o.txt"
# same_files DIR: DIR holds the inputs (by file name, or with their folders
# when $full is set), equal and equally dated.
same_files() {
  local dir=$1 f got a b
  for f in one.txt two.txt three.bin "$accented"; do
    got=$dir/$(basename "$f")
    [ -n "$full" ] && got=$dir/$f
    cmp -s "$f" "$got" || { echo "differs: $got"; return 1; }
    a=$(stat -c %Y "$f") b=$(stat -c %Y "$got")
    [ $((a - b)) -ge 0 ] && [ $((a - b)) -le 1 ] || { echo "date of $got: $b, source $a"; return 1; }
  done
}

# --- Inputs: text, compressed (incompressible) bytes, an accented name.
seq 1 30000 >one.txt
seq 5 7 400000 >two.txt
seq 1 60000 | gzip -n -c >three.bin
mkdir sub && seq 1 500 >"$accented"
touch -d '2004-05-06 07:08:09' one.txt
touch -d '1999-12-31 23:59:58' three.bin
inputs=(one.txt two.txt three.bin sub)

# --- Round trips in every coding, on one volume and on several.
for coding in ec2 ecs stored; do
  for vs in 0 60000; do
    name=rt-$coding-$vs
    args=(create "$(p "$name.bck")" --coding=$coding --title=Teste)
    [ "$vs" -gt 0 ] && args+=(--volume-size=$vs)
    run "${args[@]}" "${inputs[@]}"
    [ "$rc" = 0 ] || { fail "$name: create, exit $rc"; continue; }
    if [ "$vs" -gt 0 ] && [ ! -f "$name.003" ]; then fail "$name: fewer than three volumes"; fi
    for mode in plain full; do
      full=""
      extra=()
      [ $mode = full ] && full=1 extra=(--full-path)
      run extract "$(p "$name.bck")" "$(p "out-$name-$mode")" "${extra[@]}"
      # The inputs are relative paths: stored as given, they come out with
      # their folders right below the destination.
      dir=out-$name-$mode
      if [ "$rc" != 0 ]; then
        fail "$name $mode: extract, exit $rc"
      elif ! msg=$(same_files "$dir"); then
        out=$msg
        fail "$name $mode: restored files differ"
      else
        echo "ok   $name $mode"
      fi
    done
  done
done

# --- list: date, two blanks, stored name; volumes announced.
run list "$(p rt-ec2-60000.bck)"
if [ "$rc" = 0 ] && grep -qE '^2004-05-06 07:08:08  one\.txt' <<<"$out" &&
   grep -qE '^1999-12-31 23:59:58  three\.bin' <<<"$out" &&
   grep -qF 'volume 3' <<<"$out"; then
  echo "ok   list format"
else
  fail "list format (exit $rc)"
fi

# --- Stored names: a relative input as given, an absolute one with its drive
# ("C:" natively); both restored below the destination with full paths.
abs_one=$PWD/one.txt
[ -n "$wine_sh" ] && abs_one=$(p one.txt)
run create "$(p names.bck)" sub "$abs_one"
run list "$(p names.bck)"
if [ "$rc" = 0 ] && grep -qE '  sub\\a.*o\.txt' <<<"$out" && grep -qE '  [A-Z]:\\.+\\one\.txt' <<<"$out"; then
  echo "ok   stored names: relative as given, absolute with a drive"
else
  fail "stored names: relative as given, absolute with a drive (exit $rc)"
fi
mkdir -p out-names
run extract "$(p names.bck)" "$(p out-names/in)" --full-path
if [ "$rc" = 0 ] && cmp -s "$accented" "out-names/in/$accented" && [ "$(find out-names -type f | wc -l)" = 2 ] &&
   [ -n "$(find out-names/in -mindepth 2 -name one.txt)" ]; then
  echo "ok   stored names: restored below the destination"
else
  out="$out"$'\n'"$(find out-names)"
  fail "stored names: restored below the destination (exit $rc)"
fi

# --- Damage: broken zlib headers in the second and the last entry; a
# cut-short archive; a header of two bytes; a missing middle volume.
cp rt-ec2-0.bck corrupt.bck
# break_zlib OFFSET NAME_LENGTH: the first block of the entry whose name starts
# at OFFSET gets a zlib header that inflate refuses.
break_zlib() {
  printf '\x00' | dd of=corrupt.bck bs=1 seek=$(($1 + $2 + 4 + 4 + 4)) conv=notrunc status=none
}
break_zlib "$(grep -obUaF two.txt corrupt.bck | head -1 | cut -d: -f1)" 7
break_zlib "$(grep -obUaF 'sub\' corrupt.bck | head -1 | cut -d: -f1)" 12
head -c $(($(stat -c %s rt-ecs-0.bck) - 100)) rt-ecs-0.bck >cut.bck
printf 'AB' >short.bck
for f in rt-ec2-60000.*; do cp "$f" "gap.${f##*.}"; done
rm -f gap.002

expect "usage: no command" 2 usage
expect "usage: unknown command" 2 "unknown command" frobnicate
expect "usage: extract without a folder" 2 usage extract "$(p corrupt.bck)"
expect "usage: unknown mode" 2 "unknown mode" extract "$(p corrupt.bck)" "$(p x)" --mode=sometimes
expect "usage: unknown option" 2 "unknown option" test --bogus "$(p corrupt.bck)"
expect "usage: too many arguments" 2 usage list "$(p corrupt.bck)" extra
expect "usage: volume size too small" 2 "volume size" create "$(p v.bck)" --volume-size=10 one.txt
expect "cannot read: no such archive" 3 nothere.bck list "$(p nothere.bck)"
expect "cannot read: header too short" 3 "Cannot read archive" test "$(p short.bck)"
expect "missing volume: test" 4 gap.002 test "$(p gap.bck)"
expect "missing volume: extract" 4 gap.002 extract "$(p gap.bck)" "$(p out-gap)"
expect "damaged: test names each damaged entry" 1 "2 of 4 entries are damaged" test "$(p corrupt.bck)"
if [ "$(grep -c 'damaged: .*\(two\.txt\|o\.txt\)' <<<"$out")" != 2 ] || grep -qF one.txt <<<"$out"; then
  fail "damaged: test names two.txt and the accented file, nothing else"
fi
expect "damaged: cut short" 1 "damaged" test "$(p cut.bck)"
expect "damaged: extract restores the rest" 1 two.txt extract "$(p corrupt.bck)" "$(p out-corrupt)"
if cmp -s one.txt out-corrupt/one.txt && cmp -s three.bin out-corrupt/three.bin; then
  echo "ok   damaged: the other entries are restored"
else
  fail "damaged: the other entries are restored"
fi
expect "create: missing input" 1 nothere.txt create "$(p n.bck)" one.txt nothere.txt

# --- Restore modes from the command line: an older target is replaced by
# "newer", a newer one kept; "existing" creates nothing.
mkdir -p out-mode && echo velho >out-mode/one.txt && touch -d '2030-01-01' out-mode/one.txt
echo velho >out-mode/two.txt && touch -d '2001-01-01' out-mode/two.txt
run extract "$(p rt-ec2-0.bck)" "$(p out-mode)" --mode=newer
if [ "$rc" = 0 ] && grep -qx velho out-mode/one.txt && cmp -s two.txt out-mode/two.txt; then
  echo "ok   mode newer"
else
  fail "mode newer (exit $rc)"
fi
mkdir -p out-existing
run extract "$(p rt-ec2-0.bck)" "$(p out-existing)" --mode=existing
if [ "$rc" = 0 ] && [ -z "$(ls out-existing)" ]; then echo "ok   mode existing"; else fail "mode existing"; fi

# --- A changed block length never makes a read loop for ever; it names the
# entry and fails.
cp rt-ec2-0.bck blocklen.bck
at=$(($(grep -obUaF two.txt blocklen.bck | head -1 | cut -d: -f1) + 7 + 4 + 4))
printf '\x7f' | dd of=blocklen.bck bs=1 seek=$((at + 2)) conv=notrunc status=none
for cmd in list test extract; do
  args=("$(p blocklen.bck)")
  [ $cmd = extract ] && args+=("$(p out-blocklen)")
  expect "damaged block length: $cmd ends" 1 "nothing after it can be read" $cmd "${args[@]}"
done

# --- Exit statuses of extract: a folder that cannot be made (5), a device
# name (6); the rest is restored.
mkdir -p blocked && echo file >blocked/sub
expect "folder in the way" 5 "folder could not be made" extract "$(p rt-ec2-0.bck)" "$(p blocked)" --full-path
[ -f blocked/sub ] && grep -qx file blocked/sub || fail "folder in the way: the file in the way is kept"
if [ -z "$wine_sh" ]; then
  # create refuses a device name: the archive is made elsewhere (the name
  # changed in place, the checksum list that no longer holds removed).
  mkdir -p dev && echo aux >dev/AUZ.txt && echo ok >dev/ok.txt
  run create "$(p dev.bck)" dev/AUZ.txt dev/ok.txt
  sed -i 's/AUZ\.txt/AUX.txt/' dev.bck && rm -f dev.SUM
  expect "device name refused" 6 "AUX.txt: name refused: a device name" extract "$(p dev.bck)" "$(p out-dev)"
  [ -f out-dev/ok.txt ] && [ ! -e out-dev/AUX.txt ] || fail "device name: the other entry is restored, the device entry not"
fi

# --- Links in the destination are replaced, never written through.
if [ -z "$wine_sh" ]; then
  mkdir -p outside out-link && echo victim >outside/victim.txt
  ln -s ../outside/victim.txt out-link/one.txt
  ln -s ../outside/new.txt out-link/two.txt
  ln outside/victim.txt out-link/three.bin
  run extract "$(p rt-ec2-0.bck)" "$(p out-link)"
  if [ "$rc" = 0 ] && grep -qx victim outside/victim.txt && [ ! -e outside/new.txt ] &&
     [ ! -L out-link/one.txt ] && cmp -s one.txt out-link/one.txt && cmp -s three.bin out-link/three.bin; then
    echo "ok   links replaced, nothing written outside"
  else
    fail "links replaced, nothing written outside (exit $rc)"
  fi
  mkdir -p out-dirlink && ln -s ../outside out-dirlink/sub
  expect "linked folder refused with full paths" 6 "a link stands in its path" \
    extract "$(p rt-ec2-0.bck)" "$(p out-dirlink)" --full-path
  [ "$(ls outside)" = victim.txt ] || fail "linked folder: something was written outside"
fi

# --- create never overwrites its inputs.
echo precious >keep.txt
expect "create: archive is its input" 1 "keep.txt is an input" create "$(p keep.txt)" keep.txt
grep -qx precious keep.txt || fail "create: the input survives"
seq 1 40000 >data.002
expect "create: a volume would overwrite an input" 1 "data.002 is an input" \
  create "$(p data.bck)" --volume-size=20000 one.txt data.002
[ "$(head -1 data.002)" = 1 ] && [ ! -e data.bck ] || fail "create: data.002 survives, nothing written"
ln keep.txt keep-link.bck
expect "create: archive is a hard link of its input" 1 "keep.txt is an input" create "$(p keep-link.bck)" keep.txt
grep -qx precious keep.txt || fail "create: the hard-linked input survives"
ln -s keep.txt linked.002
expect "create: a volume's name links to an input" 1 "keep.txt is an input" \
  create "$(p linked.bck)" --volume-size=20000 one.txt keep.txt
grep -qx precious keep.txt && [ ! -e linked.bck ] || fail "create: the linked input survives, nothing written"
mkdir -p inside && echo x >inside/x.txt
expect "create: archive inside a folder being archived" 1 "inside" create "$(p inside/self.bck)" inside
[ ! -e inside/self.bck ] || fail "create: nothing written inside the folder"
expect "create: two inputs with one stored name" 0 "both stored as" create "$(p twice.bck)" one.txt ./one.txt
# Names the installation could not give the files on Windows, each named;
# nothing written.
if [ -z "$wine_sh" ]; then
  mkdir -p winnames && for f in 'what?.dat' 'star*.dat' 'a:b.dat' CON.dat trail. ok.dat; do echo x >"winnames/$f"; done
  timeout -k 5 60 "$bck" create winnames.bck winnames </dev/null >winnames.out 2>&1 && rc=0 || rc=$?
  if [ "$rc" = 1 ] && [ ! -e winnames.bck ] && grep -qF '"a:b.dat" holds :' winnames.out &&
     grep -qF '"what?.dat" holds ?' winnames.out && grep -qF '"star*.dat" holds *' winnames.out &&
     grep -qF '"CON.dat" is a device name' winnames.out && grep -qF '"trail." ends with a dot' winnames.out &&
     ! grep -qF ok.dat winnames.out; then
    echo "ok   create: names Windows cannot hold refused"
  else
    out=$(cat winnames.out)
    fail "create: names Windows cannot hold refused (exit $rc)"
  fi
fi

# --- Re-creating with fewer volumes leaves no stale continuation volume.
run create "$(p stale.bck)" --volume-size=60000 one.txt two.txt three.bin
[ "$rc" = 0 ] && [ -f stale.003 ] || fail "stale: three volumes first (exit $rc)"
run create "$(p stale.bck)" one.txt
if [ "$rc" = 0 ] && [ ! -e stale.002 ] && [ ! -e stale.003 ]; then echo "ok   stale volumes removed"; else fail "stale volumes removed"; fi
expect "stale: the new archive tests" 0 "1 entries OK" test "$(p stale.bck)"

# --- The first volume smaller than the others.
run create "$(p first.bck)" --volume-size=60000 --first-volume-size=20000 one.txt two.txt three.bin
if [ "$rc" = 0 ] && [ "$(stat -c %s first.bck)" -le 20000 ] && [ "$(stat -c %s first.bck)" -gt 15000 ] &&
   [ "$(stat -c %s first.002)" -gt 20000 ] && [ "$(stat -c %s first.002)" -le 60000 ]; then
  echo "ok   first volume size"
else
  fail "first volume size (exit $rc)"
fi
run extract "$(p first.bck)" "$(p out-first)"
if [ "$rc" = 0 ] && cmp -s two.txt out-first/two.txt && cmp -s three.bin out-first/three.bin; then
  echo "ok   first volume size: round trip"
else
  fail "first volume size: round trip (exit $rc)"
fi
expect "usage: first volume size alone" 2 "needs --volume-size" create "$(p f2.bck)" --first-volume-size=20000 one.txt

# --- The checksum list: swapped, foreign or damaged volumes are named before
# anything is written; damage in stored data is caught.
# Volumes of 40,000 bytes: one.txt lies in the first, two.txt goes on into
# the two that are swapped.
run create "$(p sw.bck)" --coding=ec2 --title=Teste --volume-size=40000 "${inputs[@]}"
for f in sw.*; do cp "$f" "swap.${f##*.}"; done
cp sw.002 swap.003 && cp sw.003 swap.002
expect "checksum list: swapped volumes" 1 "swap.002: does not match the checksum list" test "$(p swap.bck)"
expect "checksum list: swapped volumes, extract --verify-first" 1 "nothing was written" \
  extract "$(p swap.bck)" "$(p out-swap)" --verify-first
[ -z "$(ls out-swap 2>/dev/null)" ] || fail "checksum list: nothing extracted"
# Without --verify-first the volumes are read once: the file that runs
# through them is not put in place, those read whole from the first and the
# last are.
expect "checksum list: swapped volumes, extract" 1 "two.txt: does not match the checksum list" \
  extract "$(p swap.bck)" "$(p out-swap-once)"
[ ! -e out-swap-once/two.txt ] && cmp -s one.txt out-swap-once/one.txt ||
  fail "checksum list: swapped volumes, extract: only the files that match"
rm swap.SUM
expect "swapped volumes without the list: the header's total" 1 "the archive's header says" test "$(p swap.bck)"
run create "$(p st.bck)" --coding=stored one.txt two.txt
at=$(($(grep -obUaF two.txt st.bck | head -1 | cut -d: -f1) + 200))
flip st.bck $at
expect "checksum list: damaged stored data" 1 "st.bck: does not match the checksum list" test "$(p st.bck)"
expect "checksum list verified" 0 "(checksum list verified)" test "$(p rt-ecs-60000.bck)"
# Damage that keeps a volume's size: extract reads each volume once and puts
# in place only the files that match the list; --verify-first finds it first.
for f in rt-stored-60000.*; do cp "$f" "dmg.${f##*.}"; done
flip dmg.002 30000
expect "checksum list: damaged volume, extract" 1 "does not match the checksum list" extract "$(p dmg.bck)" "$(p out-dmg)"
for f in out-dmg/*; do
  cmp -s "$f" "$(find . -maxdepth 2 -name "$(basename "$f")" ! -path './out-*' | head -1)" ||
    fail "checksum list: damaged volume, extract: $f differs from its input"
done
[ "$(ls out-dmg | wc -l)" -lt 4 ] || fail "checksum list: damaged volume, extract: the damaged file is in place"
expect "checksum list: damaged volume, extract --verify-first" 1 "nothing was written" \
  extract "$(p dmg.bck)" "$(p out-dmg-first)" --verify-first
[ -z "$(ls out-dmg-first 2>/dev/null)" ] || fail "checksum list: --verify-first wrote something"
# A changed date leaves every file's bytes as listed: the volume's own check
# finds it, as the restore reads it.
run create "$(p dt.bck)" one.txt two.txt
at=$(($(grep -obUaF two.txt dt.bck | head -1 | cut -d: -f1) + 7))
flip dt.bck $at
expect "checksum list: a changed date, extract" 1 "dt.bck: does not match the checksum list" \
  extract "$(p dt.bck)" "$(p out-dt)"

# --- The vendor's signature of a list (X.SUM.p7s, as scripts/sign.sh makes
# it): test and extract say who signed it, refuse a list it does not hold
# for, and say when the data stored without compression cannot be checked
# for want of a list. A signature over signed attributes holds only when
# their digest is the list's (Wine's crypt32 does not compare it itself).
if openssl req -x509 -newkey rsa:2048 -sha256 -days 2 -nodes -subj "/CN=Quentaro Setup test bck" \
     -keyout sig.key -out sig.pem >openssl.log 2>&1; then
  sign_list() {  # sign_list LIST [openssl cms options]
    local list=$1
    shift
    openssl cms -sign -binary -md sha256 -outform DER -in "$list" -out "$list.p7s" -signer sig.pem -inkey sig.key "$@"
  }
  run create "$(p sg.bck)" --coding=stored one.txt two.txt
  sign_list sg.SUM -noattr
  expect "signature: test names the signer" 0 "signed by CN=Quentaro Setup test bck" test "$(p sg.bck)"
  expect "signature: extract names the signer" 0 "the set is signed by CN=Quentaro Setup test bck" \
    extract "$(p sg.bck)" "$(p out-sg)"
  cp sg.SUM sg.SUM.orig
  sed -i 's/^entry \([0-9]*\)/entry 1\1/' sg.SUM
  expect "signature: a list changed after signing" 1 "sg.SUM: does not match its signature" test "$(p sg.bck)"
  expect "signature: a list changed after signing, extract" 1 "nothing was written" extract "$(p sg.bck)" "$(p out-sg2)"
  [ -z "$(ls out-sg2 2>/dev/null)" ] || fail "signature: extract wrote something under a broken signature"
  cp sg.SUM.orig sg.SUM && sign_list sg.SUM
  expect "signature: signed attributes over the list" 0 "signed by CN=Quentaro Setup test bck" test "$(p sg.bck)"
  cp sg.SUM.p7s attr.p7s
  sed -i 's/^entry \([0-9]*\)/entry 1\1/' sg.SUM
  expect "signature: signed attributes over another list" 1 "does not match its signature" test "$(p sg.bck)"
  head -c 200 attr.p7s >sg.SUM.p7s
  expect "signature: a damaged signature" 1 "does not match its signature" test "$(p sg.bck)"
  cp sg.SUM.orig sg.SUM && rm sg.SUM.p7s
  expect "signature: a list without one" 0 "not signed" test "$(p sg.bck)"
  cp attr.p7s sg.SUM.p7s
  run create "$(p sg.bck)" --coding=stored one.txt
  [ "$rc" = 0 ] && [ ! -e sg.SUM.p7s ] && grep -qF "sign the set again" <<<"$out" ||
    fail "signature: create leaves the earlier list's signature"
  rm sg.SUM
  expect "no list: stored data cannot be checked" 0 "stored data cannot be checked" test "$(p sg.bck)"
  grep -qF "entries OK" <<<"$out" && fail "no list: test says OK"
else
  fail "no test certificate: $(cat openssl.log)"
fi

# --- Names Windows-1252 cannot hold are refused, naming the file.
mkdir -p pl && echo a >"pl/$(printf '\xc5\x81').txt" && echo b >pl/ok.txt
expect "create: name outside Windows-1252 in a folder" 1 "that Windows-1252 cannot" create "$(p pl.bck)" pl
expect "create: name outside Windows-1252 given" 1 "$(printf '\xc5\x81').txt" create "$(p pl.bck)" "pl/$(printf '\xc5\x81').txt"
[ ! -e pl.bck ] || fail "create: nothing written for a refused name"

echo "$fails failure(s)"
[ "$fails" = 0 ]
