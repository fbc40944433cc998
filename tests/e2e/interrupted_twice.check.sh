# The previous installation, byte for byte and date for date, its data with
# it; no record, no set-aside folder, no field list left at the root.
same_tree "$old" "$work/previous"
[ ! -e "$old/~instalacao em andamento.txt" ] || fail "the record is left"
[ ! -e "$WINEPREFIX/drive_c/campos.txt" ] || fail "campos.txt left at the root of C:"
grep -q 'Instalação anterior recolocada' "$WINEPREFIX/drive_c/terceira.log" ||
  { cat "$WINEPREFIX/drive_c/terceira.log"; fail "the log does not say what was recovered"; }
