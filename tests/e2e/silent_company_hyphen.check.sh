# The refused run named the character in its log; the other stored the name
# exactly as given (Windows-1252), in the target and back in the set.
grep -a -q 'Razão Social com caractere não permitido: |' "$WINEPREFIX/drive_c/refused.log" ||
  fail "the log of the refused run does not name the character"
want=$(printf 'Auto-Pe\347as - ME')
target=$WINEPREFIX/drive_c/Quentaro/DEMO
[ "$(record_company "$target/SYSARQ.DB")" = "$want" ] || fail "target record: \"$(record_company "$target/SYSARQ.DB")\""
[ "$(record_company "$SET/SYSARQ.DB")" = "$want" ] || fail "record copied back into the set"
