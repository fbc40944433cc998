[ -z "$(ls -A "$WINEPREFIX/drive_c/Quentaro")" ] || fail "something was written to the small drive"
