# The customer keeps a campos.txt of their own at the root of C:.
source "$here/install_set.sh"
make_install_set
printf 'CAMPO_DO_CLIENTE\r\n' >"$WINEPREFIX/drive_c/campos.txt"
touch -d '2024-08-01 12:00:00' "$WINEPREFIX/drive_c/campos.txt"
cp -p "$WINEPREFIX/drive_c/campos.txt" "$work/campos.orig"
start_progman_recorder "$work/progman.log"
