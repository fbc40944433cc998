target=$WINEPREFIX/drive_c/Quentaro/DEMO
# The tool ran to its end in the target, which stayed.
[ -f "$target/ordem.marker" ] || fail "the ordering tool did not finish"
same_file "$PAYLOAD/system/dados.dat" "$target/dados.dat"
