# The previous installation, byte for byte and date for date; no journal.
same_tree "$WINEPREFIX/drive_c/Quentaro/DEMO" "$work/previous"
[ ! -e "$WINEPREFIX/drive_c/Quentaro/DEMO/~instalacao em andamento.txt" ] || fail "the journal is left"
