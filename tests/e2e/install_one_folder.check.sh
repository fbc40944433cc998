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

# Wine's Program Manager: the group folder with the items it could make.
group="$START_MENU/Quentaro Ltda"
ls -la "$group"
title="Sistema de Demonstracao"
for lnk in "$title" "Ajuda de $title" "Ordenação $title"; do
  ls "$group" | grep -q "^$lnk *\.lnk\$" || fail "no item \"$lnk\" in the group"
done
# Wine's AddItem refuses a command line with an argument after the program's
# path, so the maintenance item ("config.exe" DEMO) is missing there.
! ls "$group" | grep -q "^Manutenção" || fail "Wine made a maintenance item: the closing message should not name it"

# The desktop shortcut, read back by liblnk.
link="$DESKTOP/$title.lnk"
[ -f "$link" ] || fail "no desktop shortcut $link"
lnkinfo "$link" | tee "$work/lnkinfo.txt"
grep -q "Description[[:space:]]*: $title *$" "$work/lnkinfo.txt" || fail "shortcut description"
grep -qi 'Working directory[[:space:]]*: C:\\Quentaro\\DEMO$' "$work/lnkinfo.txt" || fail "shortcut working folder"
grep -qi 'Local path[[:space:]]*: C:\\Quentaro\\DEMO\\DEMO.EXE$' "$work/lnkinfo.txt" || fail "shortcut path"
