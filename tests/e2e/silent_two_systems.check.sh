# The ordering tools run long enough for the two installations to meet.
export QS_ORDEM_SECONDS=5
timeout -k 5 100 "$QS_WINE_LOADER" 'D:\setup.exe' /VERYSILENT /SUPPRESSMSGBOXES /NOICONS '/LOG=C:\sistema-DEMO.log' \
  </dev/null >/dev/null 2>&1 &
pid1=$!
timeout -k 5 100 "$QS_WINE_LOADER" 'D:\outro\setup.exe' /VERYSILENT /SUPPRESSMSGBOXES /NOICONS '/LOG=C:\sistema-OUTRO.log' \
  </dev/null >/dev/null 2>&1 &
pid2=$!
rc1=0 rc2=0
wait "$pid1" || rc1=$?
wait "$pid2" || rc2=$?
echo "exit codes: $rc1 $rc2"
for system in DEMO OUTRO; do
  log=$WINEPREFIX/drive_c/sistema-$system.log
  cat "$log"
  marker=$WINEPREFIX/drive_c/Quentaro/$system/ordem.marker
  cat "$marker"
  # The tool saw its own system's field list from its start to its end.
  tr -d '\r' <"$marker" | grep -qx "campos_inicio=CAMPOS_$system" || fail "$system's ordering tool started with another field list"
  tr -d '\r' <"$marker" | grep -qx "campos_fim=CAMPOS_$system" || fail "$system's ordering tool ended with another field list"
  grep -q 'Código de saída: 0' "$log" || fail "$system's installation did not end with exit code 0"
done
[ "$rc1 $rc2" = "0 0" ] || fail "exit codes $rc1 and $rc2, not 0 and 0"
# They met: one waited for the other's ordering step.
[ "$(grep -l 'Aguardando a ordenação de arquivos de outra instalação (C:\\campos.txt)' "$WINEPREFIX"/drive_c/sistema-*.log | wc -l)" -eq 1 ] ||
  fail "not exactly one installation waited for the other's ordering step"
same_file "$work/campos.orig" "$WINEPREFIX/drive_c/campos.txt"
[ -z "$(ls "$WINEPREFIX/drive_c" | grep -i 'campos.txt.~')" ] || fail "a set-aside field list was left at the root"
# The second system's key does not stay in the shared prefix.
"$QS_WINE_LOADER" reg delete 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quentaro OUTRO' /f >/dev/null 2>&1 </dev/null
