target=$WINEPREFIX/drive_c/Quentaro/DEMO
release_file "$target/SYSARQ.DB"
rm -f "$target/SYSARQ.DB.stop" "$target/SYSARQ.DB.held"
same_tree "$target" "$work/previous"
