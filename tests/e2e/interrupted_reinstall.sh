# A silent reinstallation ended by its process id at three points (while it
# sets the previous installation's files aside, while it restores, after the
# restore while the ordering tool runs); each time the next run finds the
# record, puts the previous installation back exactly and says so in its
# log. The driver then runs the reinstallation to its end.
source "$here/install_set.sh"
# A large entry, so that the restore takes a while, and many previous files,
# so that setting aside does.
make_large_reinstallation
# The runs below start before the runner puts setup.exe into the set.
cp "$build/win32/setup.exe" "$SET/setup.exe"


# interrupt NAME CONDITION: starts the reinstallation, waits until
# CONDITION (a shell test) holds, ends the program by its process id.
interrupt() {
  local name=$1 condition=$2 i pid
  timeout -k 5 100 "$QS_WINE_LOADER" 'D:\setup.exe' /VERYSILENT /SUPPRESSMSGBOXES /REINSTALL /NOICONS \
    "/LOG=C:\\interrompida-$name.log" >"$work/run-$name.log" 2>&1 </dev/null &
  for i in $(seq 3000); do
    if eval "$condition"; then
      for pid in $(setup_pids); do kill -9 "$pid" 2>/dev/null; done
      echo "interrupted $name"
      break
    fi
    [ -n "$(setup_pids)" ] || [ "$i" -lt 100 ] || fail "the installation ended before the point $name"
    sleep 0.01
  done
  wait
  # A power cut ends the ordering tool it may have started too. (Under Wine
  # a child whose parent is killed while it starts may never run at all, and
  # an installation waits for every Ordem process to end.)
  sleep 1
  for pid in $(prefix_pids 'Ordem\.exe'); do kill -9 "$pid" 2>/dev/null; done
  for i in $(seq 100); do
    [ -n "$(prefix_pids 'Ordem\.exe')" ] || break
    sleep 0.1
  done
  [ -f "$old/~instalacao em andamento.txt" ] || fail "no record after the interruption $name"
  # The next run (no /REINSTALL: it declines the reinstallation) recovers
  # first; the previous installation is back exactly.
  local rc=0
  timeout -k 5 100 "$QS_WINE_LOADER" 'D:\setup.exe' /VERYSILENT /SUPPRESSMSGBOXES /NOICONS "/LOG=C:\\recuperada-$name.log" \
    >>"$work/run-$name.log" 2>&1 </dev/null || rc=$?
  [ $rc -eq 2 ] || { cat "$work/run-$name.log" "$WINEPREFIX/drive_c/recuperada-$name.log" 2>/dev/null
    fail "the run after the interruption $name ended with $rc"; }
  same_tree "$old" "$work/previous"
  [ ! -e "$old/~instalacao em andamento.txt" ] || fail "the record is left after $name"
  [ ! -e "$WINEPREFIX/drive_c/campos.txt" ] || fail "campos.txt left at the root of C: after $name"
  grep -q 'Instalação anterior recolocada' "$WINEPREFIX/drive_c/recuperada-$name.log" ||
    { cat "$WINEPREFIX/drive_c/recuperada-$name.log"; fail "the log does not say what was recovered after $name"; }
}

interrupt setting-aside '[ "$(ls "$old/~instalacao anterior" 2>/dev/null | wc -l)" -gt 100 ]'
interrupt restoring '[ -n "$(find "$old" -maxdepth 1 -name grande.dat -size +4M 2>/dev/null)" ]'
interrupt after-restore '[ -e "$WINEPREFIX/drive_c/campos.txt" ]'
