# A system named P&D installed before: the question names its folder.
make_record "$SET" 'P&D'
mkdir -p "$WINEPREFIX/drive_c/Quentaro/P&D"
echo old >"$WINEPREFIX/drive_c/Quentaro/P&D/old.txt"
