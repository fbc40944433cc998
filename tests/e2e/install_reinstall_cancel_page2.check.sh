same_tree "$WINEPREFIX/drive_c/Quentaro/DEMO" "$work/previous"
