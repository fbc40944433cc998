#!/usr/bin/env bash
# Command-line tests of bck: archives made and restored by the tool itself in
# every coding and over several volumes (files compared byte for byte, dates
# to the 2-second step of the archive), the list format, and the exit status
# for bad usage (2), an archive that cannot be read (3), a missing volume (4)
# and damage (1).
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

run() {
  if [ -n "$wine_sh" ]; then
    out=$("$wine_sh" run "$prefix" "$bck" "$@" 2>&1)
  else
    out=$("$bck" "$@" 2>&1 </dev/null)
  fi
  rc=$?
}

fail() {
  echo "FAIL $1"
  printf '%s\n' "$out" | sed 's/^/    /'
  fails=$((fails + 1))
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
      dir=out-$name-$mode
      if [ $mode = full ]; then
        # The stored names keep the folders of the inputs as given here.
        dir=$(dirname "$(find "$dir" -name one.txt | head -1)")
      fi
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
if [ "$rc" = 0 ] && grep -qE '^2004-05-06 07:08:08  [A-Z]:\\.*one\.txt' <<<"$out" &&
   grep -qE '^1999-12-31 23:59:58  [A-Z]:\\.*three\.bin' <<<"$out" &&
   grep -qF 'volume 3' <<<"$out"; then
  echo "ok   list format"
else
  fail "list format (exit $rc)"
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
break_zlib $(($(grep -obUaF 'sub\' corrupt.bck | head -1 | cut -d: -f1) - 3)) 15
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

echo "$fails failure(s)"
[ "$fails" = 0 ]
