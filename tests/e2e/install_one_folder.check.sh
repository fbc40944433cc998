# The target tree, the record in the target and in the set, the ordering
# tool's run, the Program Manager group as Wine makes it and the desktop link.
target=$WINEPREFIX/drive_c/Quentaro/DEMO
set_dir=$SET/instala
for f in DEMO.exe DEMO.hlp Ordem.exe dados.dat; do same_file "$PAYLOAD/system/$f" "$target/$f"; done
same_file "$PAYLOAD/engine/fbclient.dll" "$target/fbclient.dll"
same_file "$PAYLOAD/engine/fbintl.dll" "$target/intl/fbintl.dll"
same_file "$PAYLOAD/engine/fbintl.conf" "$target/intl/fbintl.conf"
[ ! -e "$target/fbintl.dll" ] && [ ! -e "$target/fbintl.conf" ] || fail "language files left in the target"
same_file "$set_dir/config.exe" "$target/config.exe"

[ "$(record_field "$target/SYSARQ.DB" "company name")" = "Mercado Sao Jose Ltda" ] || fail "target record"
[ "$(record_field "$set_dir/SYSARQ.DB" "company name")" = "Mercado Sao Jose Ltda" ] || fail "record copied back"
cmp -s "$target/SYSARQ.DB" "$set_dir/SYSARQ.DB" || fail "the set's record differs from the target's"

# Ordem.exe ran in the target folder while campos.txt lay at the root of C:.
tr -d '\r' <"$target/ordem.marker" | grep -qx 'campos=yes' || fail "campos.txt was not there while Ordem ran"
tr -d '\r' <"$target/ordem.marker" | grep -qix 'folder=C:\\Quentaro\\DEMO' || fail "Ordem ran elsewhere"
[ ! -e "$WINEPREFIX/drive_c/campos.txt" ] || fail "campos.txt left at the root of C:"

# Wine's Program Manager made the group and the items it takes; the wizard
# made the maintenance item (a command line with an argument) itself.
group="$START_MENU/Quentaro Ltda"
ls -la "$group"
title="Sistema de Demonstracao"
for lnk in "$title" "Ajuda de $title" "Manutenção $title" "Ordenação $title"; do
  ls "$group" | grep -q "^$lnk\.lnk\$" || fail "no item \"$lnk\" (without blanks) in the group"
done
maintenance="$group/Manutenção $title.lnk"
lnkinfo "$maintenance" | tee "$work/maintenance.txt"
grep -qi 'Local path[[:space:]]*: C:\\Quentaro\\DEMO\\config.exe$' "$work/maintenance.txt" || fail "maintenance item's program"
grep -q 'Command line arguments[[:space:]]*: DEMO$' "$work/maintenance.txt" || fail "maintenance item's argument"
grep -qi 'Working directory[[:space:]]*: C:\\Quentaro\\DEMO$' "$work/maintenance.txt" || fail "maintenance item's folder"
log=$(ls "$target"/Setup\ DEMO\ *.log | head -n 1)
[ -n "$log" ] || fail "no copy of the log in the target"
grep -q "Item criado diretamente: .*Manutenção $title.lnk -> \"C:\\\\Quentaro\\\\DEMO\\\\config.exe\" DEMO" "$log" ||
  { grep Item "$log"; fail "the log does not say the maintenance item was made directly"; }
grep -q "Item criado pelo Program Manager: Ordenação $title" "$log" || fail "the log does not say which items Program Manager made"
grep -q 'Resultado: a instalação foi concluída' "$log" || fail "the log's result"

# The desktop shortcut, read back by liblnk.
link="$DESKTOP/$title.lnk"
[ -f "$link" ] || fail "no desktop shortcut $link"
lnkinfo "$link" | tee "$work/lnkinfo.txt"
grep -q "Description[[:space:]]*: $title *$" "$work/lnkinfo.txt" || fail "shortcut description"
grep -qi 'Working directory[[:space:]]*: C:\\Quentaro\\DEMO$' "$work/lnkinfo.txt" || fail "shortcut working folder"
grep -qi 'Local path[[:space:]]*: C:\\Quentaro\\DEMO\\DEMO.EXE$' "$work/lnkinfo.txt" || fail "shortcut path"
