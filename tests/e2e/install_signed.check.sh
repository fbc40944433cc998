log=$WINEPREFIX/drive_c/signed.log
cat "$log"
target=$WINEPREFIX/drive_c/Quentaro/DEMO
same_file "$PAYLOAD/system/Ordem.exe" "$target/Ordem.exe"
[ -f "$target/ordem.marker" ] || fail "the ordering tool did not run"
grep -q 'Assinatura: o setup.exe e o conjunto de instalação estão assinados por CN=Quentaro Setup test vendor' "$log" ||
  fail "the log does not say who signed the set"
grep -q 'Código de saída: 0' "$log" || fail "the log has no exit code 0"
rm -f "$log"
