# Two power cuts in a row: a silent reinstallation ended by its process id
# while it restores, then the next run ended while it puts the previous
# installation's files back. The third run (the driver's) finishes the
# recovery: the previous installation is whole, byte for byte and date for
# date, the customer's data with it.
source "$here/install_set.sh"
# A large entry, so that the restore takes a while, and many previous files,
# so that putting them back does.
make_large_reinstallation
aside="$old/~instalacao anterior"
# The customer's data file, which no installation wrote: it stays.
printf 'customer data' >"$old/Notas 2026.dat"
touch -d '2026-01-05 10:11:12' "$old/Notas 2026.dat"
rm -rf "$work/previous" && cp -a "$old" "$work/previous"
cp "$build/win32/setup.exe" "$SET/setup.exe"

# cut NAME ARGUMENTS CONDITION: runs setup.exe silently with ARGUMENTS, waits
# until CONDITION (a shell test) holds, ends it by its process id and every
# ordering tool it may have started.
cut() {
  local name=$1 arguments=$2 condition=$3 i pid
  # shellcheck disable=SC2086
  timeout -k 5 100 "$QS_WINE_LOADER" 'D:\setup.exe' /VERYSILENT /SUPPRESSMSGBOXES $arguments /NOICONS \
    "/LOG=C:\\$name.log" >"$work/run-$name.log" 2>&1 </dev/null &
  for i in $(seq 3000); do
    if eval "$condition"; then
      for pid in $(setup_pids); do kill -9 "$pid" 2>/dev/null; done
      echo "cut $name"
      break
    fi
    [ -n "$(setup_pids)" ] || [ "$i" -lt 100 ] || { cat "$WINEPREFIX/drive_c/$name.log"; fail "the run ended before the point $name"; }
    sleep 0.01
  done
  wait
  sleep 1
  for pid in $(prefix_pids 'Ordem\.exe'); do kill -9 "$pid" 2>/dev/null; done
  [ -f "$old/~instalacao em andamento.txt" ] || fail "no record after the cut $name"
}

cut restoring /REINSTALL '[ -n "$(find "$old" -maxdepth 1 -name grande.dat -size +4M 2>/dev/null)" ]'
set_aside=$(ls "$aside" | wc -l)
[ "$set_aside" -gt 1500 ] || fail "only $set_aside files were set aside"
# The next run recovers first; it is cut once part of the files are back.
cut putting-back "" "[ \"\$(ls \"$aside\" 2>/dev/null | wc -l)\" -lt $((set_aside - 200)) ]"
left=$(ls "$aside" | wc -l)
[ "$left" -gt 0 ] || fail "the recovery had put every file back before the cut"
echo "$left of $set_aside files still set aside"
