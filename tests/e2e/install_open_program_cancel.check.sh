# Nobody asked the program to close; the previous installation is as it was.
[ -e "$OPEN_MARKER" ] || fail "the program was closed"
close_program
same_tree "$WINEPREFIX/drive_c/Quentaro/DEMO" "$work/previous"
