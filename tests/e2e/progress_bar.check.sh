same_file "$PAYLOAD/system/grande.dat" "$WINEPREFIX/drive_c/Quentaro/DEMO/grande.dat"
