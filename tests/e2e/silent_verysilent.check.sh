# The same target as an installation through the wizard, and the log.
target=$WINEPREFIX/drive_c/Quentaro/DEMO
for f in DEMO.exe DEMO.hlp Ordem.exe dados.dat; do same_file "$PAYLOAD/system/$f" "$target/$f"; done
same_file "$PAYLOAD/engine/fbclient.dll" "$target/fbclient.dll"
same_file "$PAYLOAD/engine/fbintl.dll" "$target/intl/fbintl.dll"
same_file "$SET/config.exe" "$target/config.exe"
# The company's columns (26-65) of the unscrambled record, Windows-1252.
company=$("$QS_WINE_LOADER" "$build/tools/sysarq/sysarq.exe" unscramble <"$target/SYSARQ.DB" 2>/dev/null | head -c 65 | tail -c 40 |
  iconv -f CP1252 -t UTF-8 | sed 's/ *$//')
[ "$company" = "Mercado São José Ltda" ] || fail "target record: company \"$company\""
cmp -s "$target/SYSARQ.DB" "$SET/SYSARQ.DB" || fail "the set's record differs from the target's"
tr -d '\r' <"$target/ordem.marker" | grep -qx 'campos=yes' || fail "the ordering tool did not run"
[ -f "$DESKTOP/Sistema de Demonstracao.lnk" ] || fail "no desktop shortcut"
log=$WINEPREFIX/drive_c/silent.log
[ -f "$log" ] || fail "no log at /LOG's place"
cat "$log"
for line in 'Linha de comando: .*/VERYSILENT' 'Origem: D:' 'Número de série: 00012345678' \
  'Destino: C:\\Quentaro\\DEMO' 'Volume aberto: D:\\DEMO.BCK' 'Volume aberto: D:\\DEMO.002' \
  'Arquivo gravado: C:\\Quentaro\\DEMO\\dados.dat (40000 bytes)' 'Arquivo copiado: .*config.exe' \
  'Item criado diretamente: .*Manutenção Sistema de Demonstracao.lnk' 'Atalho: ' 'Código de saída: 0' \
  'Assinatura: nem o setup.exe nem o conjunto de instalação estão assinados'; do
  grep -q "$line" "$log" || fail "the log has no line \"$line\""
done
[ -f "$target/silent.log" ] || fail "no copy of the log in the target"
if grep -q 'Program Manager:' "$log"; then fail "a silent run asked Program Manager"; fi

# The group and its items, made directly; the maintenance item with its argument.
group="$START_MENU/Quentaro Ltda"
title="Sistema de Demonstracao"
for lnk in "$title" "Ajuda de $title" "Manutenção $title" "Ordenação $title"; do
  [ -f "$group/$lnk.lnk" ] || { ls -la "$group"; fail "no item \"$lnk\" in the group"; }
done
lnkinfo "$group/Manutenção $title.lnk" >"$work/maintenance.txt"
grep -q 'Command line arguments[[:space:]]*: DEMO$' "$work/maintenance.txt" || fail "maintenance item's argument"
grep -q "^atalho	C:\\\\users\\\\.*\\\\Quentaro Ltda\\\\Manutenção $title.lnk" \
  <(iconv -f CP1252 -t UTF-8 "$target/Desinstalar.lst" | tr -d '\r') || fail "the list of installed files lacks the items"

# The quiet uninstall removes them all.
rc=0
timeout -k 5 60 "$QS_WINE_LOADER" "$WINEPREFIX/drive_c/Quentaro/DEMO/Desinstalar.exe" /VERYSILENT /SUPPRESSMSGBOXES \
  >"$work/quiet.log" 2>&1 </dev/null || rc=$?
[ $rc -eq 0 ] || fail "the quiet uninstall ended with $rc"
[ ! -e "$group" ] || { ls -la "$group"; fail "the group's folder is left"; }
[ ! -e "$DESKTOP/$title.lnk" ] || fail "the desktop shortcut is left"
