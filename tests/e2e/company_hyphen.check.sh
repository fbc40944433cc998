# The name reads back exactly as typed, hyphens and accent included
# (Windows-1252), in the target and in the record written back into the set.
want=$(printf 'Auto-Pe\347as - ME')
target=$WINEPREFIX/drive_c/Quentaro/DEMO
[ "$(record_company "$target/SYSARQ.DB")" = "$want" ] || fail "target record: \"$(record_company "$target/SYSARQ.DB")\""
[ "$(record_company "$SET/SYSARQ.DB")" = "$want" ] || fail "record copied back into the set"
