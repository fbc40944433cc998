# Nothing after the restore happened: no ordering tool, no shell entries.
[ ! -e "$WINEPREFIX/drive_c/Quentaro/DEMO/ordem.marker" ] || fail "Ordem ran"
[ ! -e "$START_MENU/Quentaro Ltda" ] || fail "a Program Manager group was made"
[ -z "$(ls "$DESKTOP"/*.lnk 2>/dev/null)" ] || fail "a desktop shortcut was made"
