target=$WINEPREFIX/drive_c/Quentaro/DEMO
[ "$(cat "$target/antigo.dll")" = old ] || fail "a file was touched"
[ "$(record_field "$target/SYSARQ.DB" "company name")" = "Loja Antiga Ltda" ] || fail "the record was touched"
[ ! -e "$target/DEMO.exe" ] || fail "something was installed"
ls "$target" | grep -q '\.log$' && fail "a log was left in the untouched target"
true
