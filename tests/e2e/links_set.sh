# Links planted in the target folder, pointing outside it, as a user who may
# write C:\Quentaro\DEMO could plant them: Wine shows a host's symbolic link
# as Windows shows its own (a link to a folder as a reparse point; a link to
# a file as the file it points at).
OUTSIDE=$work/outside

# plant_links TARGET: a file link, a folder link, a link named like the
# set-aside folder and a link named like a file of the archive; what they
# point at is copied (bytes and dates) to $work/outside.orig.
plant_links() {
  local target=$1
  rm -rf "$OUTSIDE" "$OUTSIDE.orig"
  mkdir -p "$OUTSIDE/pasta"
  printf 'not the system' >"$OUTSIDE/vitima.txt"
  printf 'not the system either' >"$OUTSIDE/dados.txt"
  printf 'inside a folder elsewhere' >"$OUTSIDE/pasta/interno.txt"
  touch -d '2020-05-06 07:08:10' "$OUTSIDE"/*.txt "$OUTSIDE"/pasta/*
  cp -a "$OUTSIDE" "$OUTSIDE.orig"
  ln -s "$OUTSIDE/vitima.txt" "$target/ligado.dll"
  ln -s "$OUTSIDE/dados.txt" "$target/dados.dat"
  ln -s "$OUTSIDE/pasta" "$target/pasta"
  ln -s "$OUTSIDE/pasta" "$target/~instalacao anterior"
}

# Every file outside is as it was, byte for byte and date for date.
same_outside() {
  (cd "$OUTSIDE.orig" && find . | sort) >"$work/outside.want"
  (cd "$OUTSIDE" && find . | sort) >"$work/outside.got"
  diff "$work/outside.want" "$work/outside.got" || fail "the files outside the target changed"
  local f
  while read -r f; do
    [ -f "$OUTSIDE.orig/$f" ] || continue
    cmp -s "$OUTSIDE.orig/$f" "$OUTSIDE/$f" || fail "$OUTSIDE/$f differs"
    [ "$(mtime "$OUTSIDE.orig/$f")" -eq "$(mtime "$OUTSIDE/$f")" ] || fail "$OUTSIDE/$f was redated"
  done <"$work/outside.want"
}

# The links that were not replaced by a file of the archive are still links,
# and no set-aside folder of the installation's own is left.
links_stand() {
  local target=$1 l
  for l in ligado.dll pasta '~instalacao anterior'; do
    [ -L "$target/$l" ] || fail "the link $l is gone from the target"
  done
  [ -z "$(find "$target" -maxdepth 1 -name '~instalacao anterior (*')" ] || fail "a set-aside folder was left"
  [ ! -e "$target/~instalacao em andamento.txt" ] || fail "the journal was left"
}

# plant_links_over_installed TARGET: besides plant_links, the installed
# DEMO.exe and the folder intl replaced by links to copies elsewhere (same
# bytes, same dates: as the list of installed files remembers them).
plant_links_over_installed() {
  local target=$1
  plant_links "$target"
  rm -f "$target/dados.dat"
  cp -a "$target/DEMO.exe" "$OUTSIDE/DEMO.exe"
  cp -a "$target/intl" "$OUTSIDE/intl"
  rm -rf "$OUTSIDE.orig" && cp -a "$OUTSIDE" "$OUTSIDE.orig"
  rm -rf "$target/DEMO.exe" "$target/intl"
  ln -s "$OUTSIDE/DEMO.exe" "$target/DEMO.exe"
  ln -s "$OUTSIDE/intl" "$target/intl"
}
